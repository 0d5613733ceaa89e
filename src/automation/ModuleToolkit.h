// What the module's start-up takes from the window toolkit of its system: the application
// object, the toolkit's timers, the editor-opening object with the database login prompt, the
// desktop side of the event logger, the Flash list window of a call and the box that shows a
// start-up failure. Qt on Linux (QtModuleToolkit), Win32 on Windows (Win32ModuleToolkit). Used
// on the thread that loads the module and makes the automation calls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/ListFlashServices.h"
#include "engine/TinySession.h"
#include "platform/Services.h"
#include "store/CategorySource.h"
#include "store/EventLogger.h"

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

// What one Flash list window works with; everything outlives the window.
struct FlashListWindowSetup {
  const platform::Services& Platform;
  const std::optional<WindowScriptSettings>& Script;
  store::ICategorySource* Categories;
  // Who hears what the companion received after each Save (empty: nobody).
  const std::function<void(const std::string&)>& SaveReport;
};

class ModuleToolkit {
 public:
  virtual ~ModuleToolkit() = default;
  // The toolkit's own start-up: its application object when the host has none.
  virtual void StartApplication() = 0;
  // The toolkit's timers, for the module's platform services; valid after StartApplication.
  virtual platform::Timers& Timers() = 0;
  // Start-up step 1 and its undoing: the editor-opening object and the login prompt that
  // asks for the password of an encrypted database opened without one.
  virtual void CreateWindowUtil() = 0;
  virtual engine::TTinyDBLoginPrompt* LoginPrompt() = 0;
  virtual void FreeWindowUtil() = 0;
  // The desktop side of the event logger.
  virtual std::unique_ptr<store::Notifier> CreateNotifier() = 0;
  // The window of one call.
  virtual std::unique_ptr<FlashListWindow> CreateFlashListWindow(
      const FlashListWindowSetup& setup) = 0;
  // Shows a start-up failure to the user; returns once it has been seen (or at once where
  // nobody could see it).
  virtual void ReportStartupError(const std::string& text) = 0;
  // The last step of shutdown: the windows still open and the application object go.
  virtual void StopApplication() = 0;
};

}  // namespace automation
