// Activation of in-process automation servers: finding a class by ProgID in the classes root of
// the registry, loading its module, and calling the module's entry points. A loaded server
// stays loaded as long as its InprocServer handle lives; objects it created must be released
// before that.
#pragma once

#include <memory>
#include <string>

#include "com/Types.h"
#include "platform/ModuleLoader.h"
#include "platform/Registry.h"

namespace com {

// Names of the entry points a module exports.
constexpr const char* kDllGetClassObject = "DllGetClassObject";
constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
constexpr const char* kDllRegisterServer = "DllRegisterServer";
constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
// Called right after loading: start-up of the module. Returns null on success, else the
// reason, in which case the module is unloaded again and the load fails.
constexpr const char* kModuleAttach = "MoviroModuleAttach";
// Called right before unloading: shutdown of the module.
constexpr const char* kModuleDetach = "MoviroModuleDetach";

using DllGetClassObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using ModuleAttachFn = const char* (*)();
using ModuleDetachFn = void (*)();

class InprocServer {
 public:
  // Loads the module and runs its start-up; platform::EModuleError when either fails.
  static std::unique_ptr<InprocServer> Load(platform::ModuleLoader& loader,
                                            const std::string& path);
  // Runs the module's shutdown, then unloads it.
  ~InprocServer();

  HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** out);
  HRESULT CanUnloadNow();
  HRESULT RegisterServer();
  HRESULT UnregisterServer();
  const std::string& Path() const { return module_->Path(); }
  // Another export of the module, or null.
  void* Symbol(const std::string& name) { return module_->Symbol(name); }

 private:
  explicit InprocServer(std::unique_ptr<platform::LoadedModule> module);
  void* Require(const char* name);

  std::unique_ptr<platform::LoadedModule> module_;
};

// The class id registered for a ProgID ("<ProgID>\Clsid"); REGDB_E_CLASSNOTREG (EComError)
// when the ProgID is unknown or its class id is malformed.
GUID ClsidFromProgId(platform::Registry& registry, std::string_view progId);
// The module path registered for a class ("CLSID\{...}\InprocServer32");
// REGDB_E_CLASSNOTREG (EComError) when missing.
std::string InprocServerPath(platform::Registry& registry, const GUID& clsid);

}  // namespace com
