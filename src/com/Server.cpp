// Loading in-process servers through their entry points.
#include "com/Server.h"
#include "base/Text.h"
#include "com/Messages.h"

namespace com {

// Finds, loads and drives in-process servers. ClsidFromProgId and InprocServerPath lead from a
// ProgID through a class id to a module path, which Load turns into a started server. The handle
// owns the module, and its entry points are looked up by name at each call.
InprocServer::InprocServer(std::unique_ptr<platform::LoadedModule> module)
    : module_(std::move(module)) {}

std::unique_ptr<InprocServer> InprocServer::Load(platform::ModuleLoader& loader,
                                                 const std::string& path) {
  auto module = loader.Load(path);
  auto attach = reinterpret_cast<ModuleAttachFn>(module->Symbol(kModuleAttach));
  // The attach export is optional; a module without it counts as started.
  if (attach) {
    // Throwing here destroys the local module handle. No InprocServer exists yet, so detach is not
    // run for a failed start-up.
    if (const char* failure = attach())
      throw platform::EModuleError(base::FormatText(kModuleStartUpFailed, {path, failure}));
  }
  return std::unique_ptr<InprocServer>(new InprocServer(std::move(module)));
}

InprocServer::~InprocServer() {
  // Runs before module_ is destroyed, while the handle that supplied the detach function is still
  // held.
  if (auto detach = reinterpret_cast<ModuleDetachFn>(module_->Symbol(kModuleDetach))) detach();
}

void* InprocServer::Require(const char* name) {
  void* symbol = module_->Symbol(name);
  // A missing export raises EModuleError, so the methods built on this can throw as well as return
  // a failure code.
  if (!symbol) throw platform::EModuleError(base::FormatText(kModuleLacksExport, {Path(), name}));
  return symbol;
}

HRESULT InprocServer::GetClassObject(const GUID& clsid, const GUID& iid, void** out) {
  return reinterpret_cast<DllGetClassObjectFn>(Require(kDllGetClassObject))(&clsid, &iid, out);
}

HRESULT InprocServer::CanUnloadNow() {
  return reinterpret_cast<DllCanUnloadNowFn>(Require(kDllCanUnloadNow))();
}

HRESULT InprocServer::RegisterServer() {
  return reinterpret_cast<DllRegisterServerFn>(Require(kDllRegisterServer))();
}

HRESULT InprocServer::UnregisterServer() {
  // Shares the register function's type because both entry points take no arguments and return an
  // HRESULT.
  return reinterpret_cast<DllRegisterServerFn>(Require(kDllUnregisterServer))();
}

GUID ClsidFromProgId(platform::Registry& registry, std::string_view progId) {
  const std::string text = registry.ReadString(platform::RootKey::HKEY_CLASSES_ROOT,
                                               std::string(progId) + "\\Clsid", "");
  const auto clsid = ParseGuid(text);
  if (!clsid) throw EComError(REGDB_E_CLASSNOTREG, base::FormatText(kClassNotRegistered, {progId}));
  return *clsid;
}

std::string InprocServerPath(platform::Registry& registry, const GUID& clsid) {
  const std::string path =
      registry.ReadString(platform::RootKey::HKEY_CLASSES_ROOT,
                          "CLSID\\" + GuidToString(clsid) + "\\InprocServer32", "");
  if (path.empty())
    throw EComError(REGDB_E_CLASSNOTREG,
                    base::FormatText(kNoServerForClass, {GuidToString(clsid)}));
  return path;
}

}  // namespace com
