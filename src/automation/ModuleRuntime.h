// The module's start-up and shutdown: the editor-opening object, the engine's sessions, the
// collection store and its database, the delegates and the event logger, and last the module
// state behind the ListFlash class object; plus, when the host has none, the application
// object of the window toolkit. Created by the loader entry on the loading thread and
// destroyed, in reverse order, right before unloading.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/ListFlash.h"
#include "automation/WindowScript.h"
#include "platform/Services.h"

class QApplication;

namespace window {
class QtTimers;
}

namespace store {
class TAppDao;
class TCategoryDelegate;
class TEventLogger;
class TFlashItemDelegate;
class TOptionsDelegate;
struct TCollectionStore;
}  // namespace store

namespace window {
class TWindowUtil;
}

namespace automation {

// What the window phase of a call does when a script drives it; copied from the C form.
struct WindowScriptSettings {
  std::string Tick;
  std::string Screenshot;
  bool Save = false;
  void (*OnShown)(void*, const char*, const char* const*, int) = nullptr;
  void* Context = nullptr;
  std::string Category;
  std::string AddCategory;
  std::string CategoryFolder;
  std::string DeleteCategory;
  void (*OnReport)(void*, const char*) = nullptr;
};

// How the module starts.
struct ModuleRuntimeSettings {
  // The platform services; none: the system's, with the window toolkit's timers.
  const platform::Services* Platform = nullptr;
  // The collection database's password; must match the companion application's.
  std::string DatabasePassword;
  // Shows a start-up failure to the user before the steps already done are undone.
  std::function<void(const std::string&)> ReportStartupError;
  // Told of every step as it is done ("+Name") and undone ("-Name"); for tests.
  std::function<void(std::string_view)> Trace;
};

// The password setting MOVIRO_DB_PASSWORD (default "wkp"), and a message box for start-up
// failures when there is a display (without one the host prints the failure).
ModuleRuntimeSettings DefaultModuleRuntimeSettings();

class ModuleRuntime {
 public:
  // Runs start-up. When a step fails the error is reported, the steps already done are
  // undone, and the error is raised again (the module then fails to load).
  explicit ModuleRuntime(ModuleRuntimeSettings settings = DefaultModuleRuntimeSettings());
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
  const platform::Services* platform_ = nullptr;
  // The application object and the components it owns, released last.
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<window::QtTimers> timers_;
  std::unique_ptr<platform::Services> ownPlatform_;
  std::unique_ptr<store::TAppDao> appDao_;
  // Start-up steps 1 to 6, in order.
  std::unique_ptr<window::TWindowUtil> windowUtil_;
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
