// The Windows toolkit pieces of the module.
#include "automation/win32/Win32ModuleToolkit.h"

#include "automation/win32/StandInWindow.h"
#include "platform/win32/Win32Api.h"

namespace automation {

namespace {
// Notices have no window of their own yet: they are taken as shown.
class QuietNotifier : public store::Notifier {
 public:
  bool ShowNotice(const std::string&, const std::string&, const store::NoticeSettings&) override {
    return true;
  }
};
}  // namespace

platform::Timers& Win32ModuleToolkit::Timers() {
  // The engine's only timer is the database's flush timer, which the module keeps off.
  return platform::IdleTimers();
}

std::unique_ptr<store::Notifier> Win32ModuleToolkit::CreateNotifier() {
  return std::make_unique<QuietNotifier>();
}

std::unique_ptr<FlashListWindow> Win32ModuleToolkit::CreateFlashListWindow(
    const FlashListWindowSetup& setup) {
  return CreateStandInWindow(setup);
}

void Win32ModuleToolkit::ReportStartupError(const std::string& text) {
  MessageBoxW(nullptr, platform::win32::Widen(text).c_str(), L"moviromenu",
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace automation
