// The entry points of the module libmoviromenu.so: the four of an in-process automation
// server, the loader entry for start-up and shutdown, and the window script for hosts that
// drive the window without a user.
#include <exception>
#include <memory>
#include <string>

#include "automation/ListFlashServer.h"
#include "automation/ModuleRuntime.h"
#include "automation/QtModuleToolkit.h"
#include "automation/WindowScript.h"
#include "platform/FailureReport.h"
#include "platform/ModuleLoader.h"

namespace {
// Null until an attach succeeds and again after detach. The entry points that use it test it first
// and then answer E_UNEXPECTED or do nothing.
std::unique_ptr<automation::ModuleRuntime> runtime;
// Owns the text MoviroModuleAttach hands out, so the returned pointer outlives the call; a later
// failing attach overwrites it.
std::string startupFailure;
}  // namespace

#define MOVIRO_EXPORT extern "C" __attribute__((visibility("default")))

// Returns null on success, otherwise the failure text. Both catch blocks are needed because no
// exception may cross the C boundary into the host.
MOVIRO_EXPORT const char* MoviroModuleAttach() {
  try {
    runtime = std::make_unique<automation::ModuleRuntime>(
        automation::DefaultModuleRuntimeSettings(),
        std::make_unique<automation::QtModuleToolkit>());
    return nullptr;
  } catch (const std::exception& e) {
    startupFailure = e.what();
  } catch (...) {
    startupFailure = "unknown error";
  }
  // When the constructor throws, the assignment above never happens and a runtime from an earlier
  // attach would survive; the reset makes every failed attach end with none.
  runtime.reset();
  return startupFailure.c_str();
}

MOVIRO_EXPORT void MoviroModuleDetach() {
  runtime.reset();
}

MOVIRO_EXPORT com::HRESULT DllGetClassObject(const com::GUID* clsid, const com::GUID* iid,
                                             void** out) {
  if (!clsid || !iid || !out) return com::E_POINTER;
  *out = nullptr;
  // The out pointer is already null here, so a caller that is refused never reads a stale object
  // pointer.
  if (!runtime) return com::E_UNEXPECTED;
  return automation::GetListFlashClassObject(runtime->Module(), *clsid, *iid, out);
}

MOVIRO_EXPORT com::HRESULT DllCanUnloadNow() {
  return automation::CanUnloadServer();
}

MOVIRO_EXPORT com::HRESULT DllRegisterServer() {
  if (!runtime) return com::E_UNEXPECTED;
  try {
    // The address of a function in this module identifies the module whose path gets registered,
    // rather than the host program.
    const std::string path = platform::ModulePathOf(reinterpret_cast<void*>(&DllRegisterServer));
    automation::RegisterListFlashServer(runtime->Platform().Registry, path);
    return com::S_OK;
  } catch (const std::exception& e) {
    // The result code alone cannot say which file and line stopped it.
    platform::ReportFailure(e.what());
    return com::SELFREG_E_CLASS;
  } catch (...) {
    return com::SELFREG_E_CLASS;
  }
}

MOVIRO_EXPORT com::HRESULT DllUnregisterServer() {
  if (!runtime) return com::E_UNEXPECTED;
  try {
    automation::UnregisterListFlashServer(runtime->Platform().Registry);
    return com::S_OK;
  } catch (const std::exception& e) {
    platform::ReportFailure(e.what());
    return com::SELFREG_E_CLASS;
  } catch (...) {
    return com::SELFREG_E_CLASS;
  }
}

MOVIRO_EXPORT void MoviroSetSaveReport(MoviroSaveReportFn report, void* context) {
  if (!runtime) return;
  if (!report) {
    // Null is passed on as an empty function; wrapped in the lambda below it would look callable
    // and then call through a null pointer.
    runtime->SetSaveReport(nullptr);
    return;
  }
  // The lambda copies the context pointer, not what it points to, so the host must keep that alive
  // until the report is replaced. The text pointer holds only during the call.
  runtime->SetSaveReport(
      [report, context](const std::string& text) { report(context, text.c_str()); });
}

MOVIRO_EXPORT void MoviroSetWindowScript(const MoviroWindowScript* script) {
  if (!runtime) return;
  if (!script) {
    runtime->SetWindowScript(std::nullopt);
    return;
  }
  runtime->SetWindowScript(automation::WindowScriptFrom(*script));
}
