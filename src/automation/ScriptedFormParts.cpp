/*
 * Turns the settings of a call into what its Flash list window needs, and passes the window's
 * results back through the script's C callbacks. The constructor wires companion port, desktop and
 * categories into one set of services; the free functions translate the script's steps and report
 * what is shown.
 */
#include "automation/ScriptedFormParts.h"

#include <vector>

#include "companion/CompanionLink.h"

namespace automation {

std::function<void(const std::string&)> ScriptReporter(const WindowScriptSettings& script) {
  if (!script.OnReport) return {};
  // Captures copies, so the reporter may outlive the settings; the object behind context must
  // still exist when it is called.
  return [report = script.OnReport, context = script.Context](const std::string& text) {
    report(context, text.c_str());
  };
}

void ReportShown(const WindowScriptSettings& script, const std::string& status,
                 const window::FlashItems& items) {
  if (!script.OnShown) return;
  // The array lives just for the duration of the callback.
  std::vector<const char*> pointers;
  for (std::size_t k = 0; k < items.Count(); ++k)
    pointers.push_back(items.Items(static_cast<int>(k)).Url.c_str());
  script.OnShown(script.Context, status.c_str(), pointers.data(),
                 static_cast<int>(pointers.size()));
}

window::TWindowScript WindowScriptOf(const WindowScriptSettings& script) {
  window::TWindowScript run;
  run.Tick = script.Tick;
  run.Save = script.Save;
  run.Screenshot = script.Screenshot;
  run.Category = script.Category;
  run.AddCategory = script.AddCategory;
  run.CategoryFolder = script.CategoryFolder;
  run.DeleteCategory = script.DeleteCategory;
  run.Report = ScriptReporter(script);
  return run;
}

ScriptedFormParts::ScriptedFormParts(const FlashListWindowSetup& setup, window::IDesktop& desktop,
                                     window::TWindowUtil* windowUtil)
    : script_(setup.Script), companion_(setup.Platform.Messages, &setup.Platform.Registry) {
  // The function is copied into the handler because the setup merely refers to it.
  if (const auto& report = setup.SaveReport)
    companion_.OnSaved = [report](const companion::TSaveReport& r) {
      report(companion::DescribeSaveReport(r));
    };
  services_.Desktop = &desktop;
  if (script_) {
    // Wraps the toolkit's desktop and replaces it in the services.
    scriptDesktop_ = std::make_unique<window::TScriptDesktop>(desktop, script_->CategoryFolder,
                                                              ScriptReporter(*script_));
    services_.Desktop = scriptDesktop_.get();
  }
  // Points into this object, which must therefore stay in place while the window lives.
  services_.Companion = &companion_;
  services_.Messages = &setup.Platform.Messages;
  services_.Categories = setup.Categories;
  services_.WindowUtil = windowUtil;
}

}  // namespace automation
