// The module's toolkit pieces on Windows. The host (the browser) has the application object
// and its message loop; the module's windows run their own modal loops on the calling thread.
// Until the native window, editor, prompt and notifier are in, the window of a call is the
// stand-in of StandInWindow.h, and there is no login prompt and no notice on screen.
#pragma once

#include <memory>

#include "automation/ModuleToolkit.h"

namespace automation {

class Win32ModuleToolkit : public ModuleToolkit {
 public:
  void StartApplication() override {}
  platform::Timers& Timers() override;
  void CreateWindowUtil() override {}
  engine::TTinyDBLoginPrompt* LoginPrompt() override { return nullptr; }
  void FreeWindowUtil() override {}
  std::unique_ptr<store::Notifier> CreateNotifier() override;
  std::unique_ptr<FlashListWindow> CreateFlashListWindow(
      const FlashListWindowSetup& setup) override;
  // A message box owned by no window.
  void ReportStartupError(const std::string& text) override;
  void StopApplication() override {}
};

}  // namespace automation
