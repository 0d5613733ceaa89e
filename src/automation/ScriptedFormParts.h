// What the Flash list window of a call is made with on either toolkit: the opener's services
// (the companion port with its save report, the categories, the editor opener and, when a
// script drives the window, the script's desktop over the toolkit's own), and the script's
// own parts: who hears the tree and the message boxes, what the window showed, the steps.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/ModuleToolkit.h"
#include "window/CompanionLinkPort.h"
#include "window/FlashItems.h"
#include "window/FormServices.h"
#include "window/WindowScriptOptions.h"
#include "window/WindowUtil.h"

namespace automation {

// Who hears the script's reports (the tree after each category step, the message boxes).
std::function<void(const std::string&)> ScriptReporter(const WindowScriptSettings& script);

// Tells the script what the window shows: its status text and its movies.
void ReportShown(const WindowScriptSettings& script, const std::string& status,
                 const window::FlashItems& items);

// The window's script steps of the settings.
window::TWindowScript WindowScriptOf(const WindowScriptSettings& script);

// The services a Flash list window is opened with; desktop is the toolkit's own. Everything
// given must outlive this object, which must outlive the window.
class ScriptedFormParts {
 public:
  ScriptedFormParts(const FlashListWindowSetup& setup, window::IDesktop& desktop,
                    window::TWindowUtil* windowUtil);

  const window::TFormShowAllSwfServices& Services() const { return services_; }
  const std::optional<WindowScriptSettings>& Script() const { return script_; }

 private:
  std::optional<WindowScriptSettings> script_;
  window::CompanionLinkPort companion_;
  std::unique_ptr<window::TScriptDesktop> scriptDesktop_;
  window::TFormShowAllSwfServices services_;
};

}  // namespace automation
