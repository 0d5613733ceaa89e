// The Qt pieces of the module's start-up and the Flash list window of a call on Qt.
#include "automation/QtModuleToolkit.h"

#include "automation/ScriptedFormParts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "window/CategoryManageUnit.h"
#include "window/EventNotifier.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
#include "window/TinyDBLoginForm.h"
#include "window/UnitShowAllSwf.h"
#include "window/WindowScript.h"

namespace automation {

namespace {

// Runs the window for a script instead of a person; it never waits for a user.
void RunScript(window::TFormShowAllSwf& form, const WindowScriptSettings& script) {
  ReportShown(script, form.lblStatus->text().toStdString(), form.Logic().Items());
  const window::TWindowScript run = WindowScriptOf(script);
  if (run.Unattended()) {
    window::RunWindowScript(form, run);
    return;
  }
  if (!run.Tick.empty()) window::TickItems(form, run.Tick);
  form.show();
  QCoreApplication::processEvents();
  form.close();
}

class FormWindow : public FlashListWindow {
 public:
  FormWindow(const FlashListWindowSetup& setup, window::TWindowUtil* windowUtil)
      : parts_(setup, desktop_, windowUtil),
        form_(std::make_unique<window::TFormShowAllSwf>(parts_.Services())) {
    desktop_.SetParent(form_.get());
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
  window::QtDesktop desktop_;
  ScriptedFormParts parts_;
  std::unique_ptr<window::TFormShowAllSwf> form_;
};

char applicationName[] = "moviromenu";
char platformOption[] = "-platform";
char offscreenName[] = "offscreen";
char* applicationArgv[] = {applicationName, platformOption, offscreenName, nullptr};

bool HasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

bool Offscreen() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen) return std::string(chosen) == "offscreen";
  return !HasDisplay();
}

// Without a display and without a chosen platform the window runs offscreen.
int ApplicationArgc() {
  const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
  return chosen || HasDisplay() ? 1 : 3;
}
int applicationArgc = 1;

void ShowStartupError(const std::string& text) {
  // Offscreen nobody would see the box, and it would wait for ever: the host prints the error.
  if (Offscreen() || QApplication::instance() == nullptr) return;
  QMessageBox::critical(nullptr, QStringLiteral("moviromenu"), QString::fromStdString(text));
}
}  // namespace

QtModuleToolkit::QtModuleToolkit() = default;
QtModuleToolkit::~QtModuleToolkit() {
  StopApplication();
}

void QtModuleToolkit::StartApplication() {
  // A browser has its own application object; a host without one gets ours.
  if (!QApplication::instance()) {
    applicationArgc = ApplicationArgc();
    application_ = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  }
  window::InstallQtTranslations();
  timers_ = std::make_unique<window::QtTimers>();
}

platform::Timers& QtModuleToolkit::Timers() {
  return *timers_;
}

void QtModuleToolkit::CreateWindowUtil() {
  windowUtil_ = std::make_unique<window::TWindowUtil>();
  loginPrompt_ = std::make_unique<window::TQtLoginPrompt>();
}

engine::TTinyDBLoginPrompt* QtModuleToolkit::LoginPrompt() {
  return loginPrompt_.get();
}

void QtModuleToolkit::FreeWindowUtil() {
  loginPrompt_.reset();
  windowUtil_.reset();
}

std::unique_ptr<store::Notifier> QtModuleToolkit::CreateNotifier() {
  return std::make_unique<window::EventNotifier>();
}

std::unique_ptr<FlashListWindow> QtModuleToolkit::CreateFlashListWindow(
    const FlashListWindowSetup& setup) {
  return std::make_unique<FormWindow>(setup, windowUtil_.get());
}

void QtModuleToolkit::ReportStartupError(const std::string& text) {
  ShowStartupError(text);
}

void QtModuleToolkit::StopApplication() {
  timers_.reset();
  if (application_) {
    // Notices still on screen belong to our application object: they go with it.
    // Guarded: a window may take windows it owns along when it goes.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) windows.append(widget);
    for (const QPointer<QWidget>& widget : windows) delete widget.data();
    application_.reset();
  }
}

}  // namespace automation
