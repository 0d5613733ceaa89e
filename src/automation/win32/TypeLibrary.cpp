// The type library built into the module: read from the module's own resource for the type
// information of IListFlash, and registered or unregistered with the system.
#include <string>

#include "automation/mycom_TLB.h"
#include "platform/ModuleLoader.h"

namespace automation {

namespace {

using com::CheckHresult;

std::wstring ThisModulePath() {
  return platform::win32::Widen(
      platform::ModulePathOf(reinterpret_cast<void*>(&ListFlashTypeInfo)));
}

com::ComPtr<ITypeLib> LoadModuleTypeLibrary(const std::wstring& path, REGKIND kind) {
  com::ComPtr<ITypeLib> library;
  CheckHresult(LoadTypeLibEx(path.c_str(), kind, library.Put()), "LoadTypeLibEx");
  return library;
}

}  // namespace

com::ComPtr<com::ITypeInfo> ListFlashTypeInfo() {
  // Loaded once: every object of the module answers from the same type information. Its
  // reference is kept to the end of the process: released at unload, it would call into the
  // system's runtime under the loader lock, perhaps after that runtime has gone.
  static ITypeInfo* const info = [] {
    auto library = LoadModuleTypeLibrary(ThisModulePath(), REGKIND_NONE);
    com::ComPtr<com::ITypeInfo> found;
    CheckHresult(library->GetTypeInfoOfGuid(IID_IListFlash, found.Put()),
                 "ITypeLib.GetTypeInfoOfGuid");
    return found.Detach();
  }();
  return com::ComPtr<com::ITypeInfo>(info);
}

void RegisterModuleTypeLibrary(const std::string& modulePath) {
  std::wstring path = platform::win32::Widen(modulePath);
  auto library = LoadModuleTypeLibrary(path, REGKIND_NONE);
  std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  CheckHresult(RegisterTypeLib(library.Get(), path.data(), folder.data()), "RegisterTypeLib");
}

void UnregisterModuleTypeLibrary() {
  const HRESULT hr =
      UnRegisterTypeLib(LIBID_mycom, kMycomMajorVersion, kMycomMinorVersion, kMycomLcid, SYS_WIN64);
  // A library that is not registered is no error.
  if (hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED)
    CheckHresult(hr, "UnRegisterTypeLib");
}

}  // namespace automation
