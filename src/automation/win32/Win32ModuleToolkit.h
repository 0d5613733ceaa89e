// The module's toolkit pieces on Windows: the native views of window::win32. The host (the
// browser) has the application object and its message loop; the module's windows run their own
// modal loops on the calling thread. The engine's timers stay idle, TWindowUtil opens the native
// category editor and TWin32LoginPrompt asks for a database password, the notices are native
// popups, the Flash list window of a call is the native TFormShowAllSwf (or the window a script
// drives), and start-up failures go to a message box.
#pragma once

#include <memory>

#include "automation/ModuleToolkit.h"

namespace window {
class TWindowUtil;
namespace win32 {
class TWin32LoginPrompt;
}  // namespace win32
}  // namespace window

namespace automation {

class Win32ModuleToolkit : public ModuleToolkit {
 public:
  Win32ModuleToolkit();
  ~Win32ModuleToolkit() override;

  void StartApplication() override {}
  platform::Timers& Timers() override;
  void CreateWindowUtil() override;
  engine::TTinyDBLoginPrompt* LoginPrompt() override;
  void FreeWindowUtil() override;
  std::unique_ptr<store::Notifier> CreateNotifier() override;
  std::unique_ptr<FlashListWindow> CreateFlashListWindow(
      const FlashListWindowSetup& setup) override;
  // A message box owned by no window.
  void ReportStartupError(const std::string& text) override;
  // The notices still on screen go, then the views' window classes: the system would keep the
  // classes, with procedures of a module that is no longer loaded.
  void StopApplication() override;

 private:
  std::unique_ptr<window::TWindowUtil> windowUtil_;
  std::unique_ptr<window::win32::TWin32LoginPrompt> loginPrompt_;
};

}  // namespace automation
