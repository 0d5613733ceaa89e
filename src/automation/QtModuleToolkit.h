// The module's toolkit pieces on Qt: the application object (made only when the host has none,
// offscreen without a display), the Qt timers, TWindowUtil with the Qt login prompt, the
// desktop notifier, the Flash list window (or the window a script drives) and a message box
// for start-up failures.
#pragma once

#include <memory>

#include "automation/ModuleToolkit.h"

class QApplication;

namespace window {
class QtTimers;
class TQtLoginPrompt;
class TWindowUtil;
}  // namespace window

namespace automation {

class QtModuleToolkit : public ModuleToolkit {
 public:
  QtModuleToolkit();
  ~QtModuleToolkit() override;

  void StartApplication() override;
  platform::Timers& Timers() override;
  void CreateWindowUtil() override;
  engine::TTinyDBLoginPrompt* LoginPrompt() override;
  void FreeWindowUtil() override;
  std::unique_ptr<store::Notifier> CreateNotifier() override;
  std::unique_ptr<FlashListWindow> CreateFlashListWindow(
      const FlashListWindowSetup& setup) override;
  void ReportStartupError(const std::string& text) override;
  void StopApplication() override;

 private:
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<window::QtTimers> timers_;
  std::unique_ptr<window::TWindowUtil> windowUtil_;
  std::unique_ptr<window::TQtLoginPrompt> loginPrompt_;
};

}  // namespace automation
