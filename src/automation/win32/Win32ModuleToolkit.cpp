// The Windows toolkit pieces of the module and the Flash list window of a call on Windows.
// The native views' header comes first: its <commctrl.h> needs the message macros of
// <windows.h>, which the automation headers take away again.
#include "window/win32/Win32Ui.h"

#include "automation/win32/Win32ModuleToolkit.h"

#include <string>
#include <vector>

#include "companion/CompanionLink.h"
#include "window/CompanionLinkPort.h"
#include "window/WindowScriptOptions.h"
#include "window/WindowUtil.h"
#include "window/win32/EventNotifier.h"
#include "window/win32/TinyDBLoginForm.h"
#include "window/win32/UnitShowAllSwf.h"
#include "window/win32/Win32Desktop.h"
#include "window/win32/WindowScript.h"

namespace automation {

namespace {

// How long a scripted picture waits for the previews' headers to arrive.
constexpr int kPreviewWaitMs = 3000;

std::function<void(const std::string&)> ScriptReporter(const WindowScriptSettings& script) {
  if (!script.OnReport) return {};
  return [report = script.OnReport, context = script.Context](const std::string& text) {
    report(context, text.c_str());
  };
}

// Runs the window for a script instead of a person; it never waits for a user.
void RunScript(window::win32::TFormShowAllSwf& form, const WindowScriptSettings& script) {
  if (script.OnShown) {
    const std::string status = window::win32::GetText(form.lblStatus);
    const window::FlashItems& items = form.Logic().Items();
    std::vector<const char*> pointers;
    for (std::size_t k = 0; k < items.Count(); ++k)
      pointers.push_back(items.Items(static_cast<int>(k)).Url.c_str());
    script.OnShown(script.Context, status.c_str(), pointers.data(),
                   static_cast<int>(pointers.size()));
  }
  window::TWindowScript run;
  run.Tick = script.Tick;
  run.Save = script.Save;
  run.Screenshot = script.Screenshot;
  run.Category = script.Category;
  run.AddCategory = script.AddCategory;
  run.CategoryFolder = script.CategoryFolder;
  run.DeleteCategory = script.DeleteCategory;
  run.Report = ScriptReporter(script);
  if (run.Unattended()) {
    window::win32::RunWindowScript(form, run, kPreviewWaitMs);
    return;
  }
  if (!run.Tick.empty()) window::win32::TickItems(form, run.Tick);
  form.Show();
  window::win32::PumpMessages();
  form.Command(window::win32::TFormShowAllSwf::kbtnClose);
}

class FormWindow : public FlashListWindow {
 public:
  FormWindow(const FlashListWindowSetup& setup, window::TWindowUtil* windowUtil)
      : script_(setup.Script), companion_(setup.Platform.Messages, &setup.Platform.Registry) {
    const auto& report = setup.SaveReport;
    if (report)
      companion_.OnSaved = [report](const companion::TSaveReport& r) {
        report(companion::DescribeSaveReport(r));
      };
    window::TFormShowAllSwfServices services;
    services.Desktop = &desktop_;
    if (script_) {
      scriptDesktop_ = std::make_unique<window::TScriptDesktop>(desktop_, script_->CategoryFolder,
                                                                ScriptReporter(*script_));
      services.Desktop = scriptDesktop_.get();
    }
    services.Companion = &companion_;
    services.Messages = &setup.Platform.Messages;
    services.Categories = setup.Categories;
    services.WindowUtil = windowUtil;
    form_ = std::make_unique<window::win32::TFormShowAllSwf>(services);
    desktop_.SetOwner(form_->FormShowAllSwf);
  }
  void SetFlashsInWeb(const std::vector<std::string>& urls) override { form_->SetUrls(urls); }
  void BuildFlashItems() override { form_->BuildFlashItems(); }
  void ShowModal() override {
    if (script_)
      RunScript(*form_, *script_);
    else
      form_->ShowModal();
  }

 private:
  std::optional<WindowScriptSettings> script_;
  window::win32::Win32Desktop desktop_;
  std::unique_ptr<window::TScriptDesktop> scriptDesktop_;
  window::CompanionLinkPort companion_;
  std::unique_ptr<window::win32::TFormShowAllSwf> form_;
};

// Destroys the thread's notices still on screen.
void CloseNotices() {
  std::vector<HWND> notices;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == window::win32::kNoticeClass)
          reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&notices));
  for (HWND notice : notices) DestroyWindow(notice);
}

}  // namespace

Win32ModuleToolkit::Win32ModuleToolkit() = default;
Win32ModuleToolkit::~Win32ModuleToolkit() {
  StopApplication();
}

platform::Timers& Win32ModuleToolkit::Timers() {
  // The engine's only timer is the database's flush timer, which the module keeps off.
  return platform::IdleTimers();
}

void Win32ModuleToolkit::CreateWindowUtil() {
  windowUtil_ = std::make_unique<window::TWindowUtil>();
  loginPrompt_ = std::make_unique<window::win32::TWin32LoginPrompt>();
}

engine::TTinyDBLoginPrompt* Win32ModuleToolkit::LoginPrompt() {
  return loginPrompt_.get();
}

void Win32ModuleToolkit::FreeWindowUtil() {
  loginPrompt_.reset();
  windowUtil_.reset();
}

std::unique_ptr<store::Notifier> Win32ModuleToolkit::CreateNotifier() {
  return std::make_unique<window::win32::Win32EventNotifier>();
}

std::unique_ptr<FlashListWindow> Win32ModuleToolkit::CreateFlashListWindow(
    const FlashListWindowSetup& setup) {
  return std::make_unique<FormWindow>(setup, windowUtil_.get());
}

void Win32ModuleToolkit::ReportStartupError(const std::string& text) {
  MessageBoxW(nullptr, window::win32::Widen(text).c_str(), L"moviromenu",
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Win32ModuleToolkit::StopApplication() {
  CloseNotices();
  window::win32::UnregisterWindowClasses();
}

}  // namespace automation
