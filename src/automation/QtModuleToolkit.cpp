// The Qt pieces of the module's start-up and the Flash list window of a call on Qt.
#include "automation/QtModuleToolkit.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "companion/CompanionLink.h"
#include "window/CategoryManageUnit.h"
#include "window/CompanionLinkPort.h"
#include "window/EventNotifier.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
#include "window/TinyDBLoginForm.h"
#include "window/UnitShowAllSwf.h"
#include "window/WindowScript.h"

namespace automation {

namespace {

std::function<void(const std::string&)> ScriptReporter(const WindowScriptSettings& script) {
  if (!script.OnReport) return {};
  return [report = script.OnReport, context = script.Context](const std::string& text) {
    report(context, text.c_str());
  };
}

// Runs the window for a script instead of a person; it never waits for a user.
void RunScript(window::TFormShowAllSwf& form, const WindowScriptSettings& script) {
  if (script.OnShown) {
    const std::string status = form.lblStatus->text().toStdString();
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
    form_ = std::make_unique<window::TFormShowAllSwf>(services);
    desktop_.SetParent(form_.get());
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
  window::QtDesktop desktop_;
  std::unique_ptr<window::TScriptDesktop> scriptDesktop_;
  window::CompanionLinkPort companion_;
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
