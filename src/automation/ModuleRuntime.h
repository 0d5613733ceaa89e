// The module's start-up and shutdown: the editor-opening object, the engine's sessions, the
// collection store and its database, the delegates and the event logger, and last the module
// state behind the ListFlash class object; around them the window toolkit's own start-up and
// shutdown (ModuleToolkit). Created on the thread that serves the module's first call and
// destroyed, in reverse order, when the module is let go.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/ListFlash.h"
#include "automation/ModuleToolkit.h"
#include "automation/WindowScript.h"
#include "platform/Services.h"

namespace store {
class TAppDao;
class TCategoryDelegate;
class TEventLogger;
class TFlashItemDelegate;
class TOptionsDelegate;
struct TCollectionStore;
}  // namespace store

namespace automation {

// How the module starts.
struct ModuleRuntimeSettings {
  // The platform services; none: the system's, with the window toolkit's timers.
  const platform::Services* Platform = nullptr;
  // The collection database's password; must match the companion application's.
  std::string DatabasePassword;
  // Shows a start-up failure to the user before the steps already done are undone; none: the
  // toolkit's box.
  std::function<void(const std::string&)> ReportStartupError;
  // Told of every step as it is done ("+Name") and undone ("-Name"); for tests.
  std::function<void(std::string_view)> Trace;
};

// The settings of a script handed across the module boundary in its C form.
WindowScriptSettings WindowScriptFrom(const MoviroWindowScript& script);

// The password setting MOVIRO_DB_PASSWORD (default "wkp").
ModuleRuntimeSettings DefaultModuleRuntimeSettings();

class ModuleRuntime {
 public:
  // Runs start-up with the toolkit's pieces. When a step fails the error is reported, the
  // steps already done are undone, and the error is raised again (the module then fails to
  // load).
  ModuleRuntime(ModuleRuntimeSettings settings, std::unique_ptr<ModuleToolkit> toolkit);
  ~ModuleRuntime();

  ListFlashModule& Module() { return *module_; }
  // The module's platform services: the system's, with the toolkit's timers.
  const platform::Services& Platform() const { return *platform_; }
  void SetWindowScript(std::optional<WindowScriptSettings> script);
  // Who hears what the companion received after each Save (null: nobody).
  void SetSaveReport(std::function<void(const std::string&)> report);

  const std::string& DatabasePath() const;
  store::TCategoryDelegate& CategoryDelegate() { return *categoryDelegate_; }
  store::TAppDao& AppDao() { return *appDao_; }

 private:
  class Services;
  void Startup();
  void Shutdown();
  void Done(std::string_view step);
  void Undone(std::string_view step);

  ModuleRuntimeSettings settings_;
  std::unique_ptr<ModuleToolkit> toolkit_;
  bool applicationStarted_ = false;
  const platform::Services* platform_ = nullptr;
  std::unique_ptr<platform::Services> ownPlatform_;
  // The components the application object owns, released last.
  std::unique_ptr<store::TAppDao> appDao_;
  // Start-up steps 1 to 6, in order.
  bool windowUtilMade_ = false;
  bool sessionsStarted_ = false;
  std::unique_ptr<store::TCollectionStore> store_;
  bool databaseOpen_ = false;
  std::unique_ptr<store::TCategoryDelegate> categoryDelegate_;
  std::unique_ptr<store::TFlashItemDelegate> flashItemDelegate_;
  std::unique_ptr<store::TOptionsDelegate> optionsDelegate_;
  std::unique_ptr<store::TEventLogger> eventLogger_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<ListFlashModule> module_;
};

}  // namespace automation
