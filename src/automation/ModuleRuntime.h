// The module's start-up and shutdown: the services the ListFlash methods use (page scan,
// companion link, Flash list window, event logger), the module state and, when the host has
// none, the application object of the window toolkit. Created by the loader entry on the
// loading thread and destroyed, in reverse order, right before unloading.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/ListFlash.h"
#include "automation/WindowScript.h"
#include "platform/Services.h"

class QApplication;

namespace window {
class QtTimers;
}

namespace store {
class TEventLogger;
}

namespace automation {

// What the window phase of a call does when a script drives it; copied from the C form.
struct WindowScriptSettings {
  std::string Tick;
  std::string Screenshot;
  bool Save = false;
  void (*OnShown)(void*, const char*, const char* const*, int) = nullptr;
  void* Context = nullptr;
};

class ModuleRuntime {
 public:
  // Runs start-up; raises when a step fails (the module then fails to load).
  ModuleRuntime();
  ~ModuleRuntime();

  ListFlashModule& Module() { return *module_; }
  // The module's platform services: the system's, with the toolkit's timers.
  const platform::Services& Platform() const { return *platform_; }
  void SetWindowScript(std::optional<WindowScriptSettings> script);
  // Who hears what the companion received after each Save (null: nobody).
  void SetSaveReport(std::function<void(const std::string&)> report);

 private:
  class Services;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<window::QtTimers> timers_;
  std::unique_ptr<platform::Services> platform_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<ListFlashModule> module_;
};

}  // namespace automation
