// The Windows toolkit pieces of the module and the Flash list window of a call on Windows.
// The native views' header comes first: its <commctrl.h> needs the message macros of
// <windows.h>, which the automation headers take away again.
#include "window/win32/Win32Ui.h"

#include "automation/win32/Win32ModuleToolkit.h"

#include "automation/ScriptedFormParts.h"

#include <string>
#include <vector>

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

// Runs the window for a script instead of a person; it never waits for a user.
void RunScript(window::win32::TFormShowAllSwf& form, const WindowScriptSettings& script) {
  ReportShown(script, window::win32::GetText(form.lblStatus), form.Logic().Items());
  const window::TWindowScript run = WindowScriptOf(script);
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
      : parts_(setup, desktop_, windowUtil),
        form_(std::make_unique<window::win32::TFormShowAllSwf>(parts_.Services())) {
    desktop_.SetOwner(form_->FormShowAllSwf);
  }
  void SetFlashsInWeb(const std::vector<std::string>& urls) override { form_->SetUrls(urls); }
  void BuildFlashItems() override { form_->BuildFlashItems(); }
  void ShowModal() override {
    if (parts_.Script())
      RunScript(*form_, *parts_.Script());
    else
      form_->ShowModal();
  }

 private:
  window::win32::Win32Desktop desktop_;
  ScriptedFormParts parts_;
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
