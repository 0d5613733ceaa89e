// The entry points of moviromenu.dll, an in-process automation server: the four of every such
// server, and the window script and save report for hosts that drive the window without a user.
//
// Where the module's start-up and shutdown run: nothing of either runs in DllMain under the
// loader lock on attach. Start-up (the six ordered steps of ModuleRuntime) runs at the first
// DllGetClassObject, on the thread that creates the first object. Shutdown runs, in reverse
// order, in DllCanUnloadNow when it answers S_OK (called by the system's runtime on the
// apartment's thread before it frees the module); a host that frees the module without asking
// gets the same shutdown at process detach, which then only closes files, frees memory, destroys
// the notices still on screen (windows of this thread, so nothing waits on another thread) and
// unregisters the window classes; when the process itself ends, nothing runs: the system closes
// the files and drops the lock.
// Registration needs no start-up: it only writes the registry.
#include <memory>
#include <optional>
#include <string>

#include "automation/ListFlashServer.h"
#include "automation/ModuleRuntime.h"
#include "automation/WindowScript.h"
#include "automation/win32/Win32ModuleToolkit.h"
#include "platform/FailureReport.h"
#include "platform/ModuleLoader.h"
#include "platform/win32/Win32Registry.h"

namespace {

using namespace com::results;

std::unique_ptr<automation::ModuleRuntime> runtime;
// What a host set before the first object existed; handed to the runtime at start-up.
std::optional<automation::WindowScriptSettings> windowScript;
std::function<void(const std::string&)> saveReport;

HRESULT EnsureRuntime() {
  if (runtime) return S_OK;
  try {
    runtime = std::make_unique<automation::ModuleRuntime>(
        automation::DefaultModuleRuntimeSettings(),
        std::make_unique<automation::Win32ModuleToolkit>());
    runtime->SetWindowScript(windowScript);
    runtime->SetSaveReport(saveReport);
    return S_OK;
  } catch (...) {
    // The toolkit has shown the failure; the object cannot be created.
    runtime.reset();
    return E_UNEXPECTED;
  }
}

// The module's path as the registry keeps it: the short form when the path has a blank.
std::string RegisteredPath() {
  const std::string path = platform::ModulePathOf(reinterpret_cast<void*>(&EnsureRuntime));
  if (path.find(' ') == std::string::npos) return path;
  const std::wstring wide = platform::win32::Widen(path);
  std::wstring shortPath(MAX_PATH, L'\0');
  const DWORD length =
      GetShortPathNameW(wide.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size()) return path;
  shortPath.resize(length);
  return platform::win32::Narrow(shortPath);
}

HRESULT SelfRegistrationFailed(const char* what) {
  // The result code alone cannot say which key stopped it.
  platform::ReportFailure(what);
  return SELFREG_E_CLASS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (reserved)
      (void)runtime.release();  // the process ends: leave everything to the system
    else
      runtime.reset();
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(clsid == automation::CLASS_ListFlash)) return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT started = EnsureRuntime();
  if (FAILED(started)) return started;
  return automation::GetListFlashClassObject(runtime->Module(), clsid, iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  const HRESULT hr = automation::CanUnloadServer();
  if (hr == S_OK) runtime.reset();
  return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  try {
    const std::string path = RegisteredPath();
    platform::Win32Registry registry;
    automation::RegisterListFlashServer(registry, path);
    automation::RegisterModuleTypeLibrary(path);
    return S_OK;
  } catch (const std::exception& e) {
    return SelfRegistrationFailed(e.what());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  try {
    automation::UnregisterModuleTypeLibrary();
    platform::Win32Registry registry;
    automation::UnregisterListFlashServer(registry);
    return S_OK;
  } catch (const std::exception& e) {
    return SelfRegistrationFailed(e.what());
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

extern "C" void MoviroSetSaveReport(MoviroSaveReportFn report, void* context) {
  saveReport = nullptr;
  if (report)
    saveReport = [report, context](const std::string& text) { report(context, text.c_str()); };
  if (runtime) runtime->SetSaveReport(saveReport);
}

extern "C" void MoviroSetWindowScript(const MoviroWindowScript* script) {
  windowScript.reset();
  if (script) windowScript = automation::WindowScriptFrom(*script);
  if (runtime) runtime->SetWindowScript(windowScript);
}
