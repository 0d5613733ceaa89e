// Start-up and shutdown of the module, and the real services behind the ListFlash methods.
#include "automation/ModuleRuntime.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "automation/ComDocumentSource.h"
#include "companion/CompanionLink.h"
#include "platform/posix/PosixServices.h"
#include "scan/ScanDocument.h"
#include "store/EventLogger.h"
#include "window/CompanionLinkPort.h"
#include "window/EventNotifier.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
#include "window/UnitShowAllSwf.h"
#include "window/WindowScript.h"

namespace automation {

namespace {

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
  FormWindow(const platform::Services& platform, const std::optional<WindowScriptSettings>& script,
             const std::function<void(const std::string&)>& report)
      : script_(script), companion_(platform.Messages, &platform.Registry) {
    if (report)
      companion_.OnSaved = [report](const companion::TSaveReport& r) {
        report(companion::DescribeSaveReport(r));
      };
    window::TFormShowAllSwfServices services;
    services.Desktop = &desktop_;
    services.Companion = &companion_;
    services.Messages = &platform.Messages;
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
  window::CompanionLinkPort companion_;
  std::unique_ptr<window::TFormShowAllSwf> form_;
};

}  // namespace

class ModuleRuntime::Services : public ListFlashServices {
 public:
  explicit Services(const platform::Services& platform)
      : platform_(platform),
        eventLogger_(
            std::make_unique<store::TEventLogger>(std::make_unique<window::EventNotifier>())) {}

  bool StartCompanionIfNeeded() override {
    return companion::StartCompanionIfNeeded(installPath_,
                                             companion::CompanionServicesOf(platform_));
  }
  void ScanDocument(com::IDispatch* document, scan::TFlashUrls& urls) override {
    scan::ScanDocument(ComDocumentSource(document), urls);
  }
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override {
    return std::make_unique<FormWindow>(platform_, script_, saveReport_);
  }
  void LogEvent(const std::string& text) override { eventLogger_->LogEvent(text); }

  std::optional<WindowScriptSettings> script_;
  std::function<void(const std::string&)> saveReport_;

 private:
  const platform::Services& platform_;
  std::string installPath_;
  std::unique_ptr<store::TEventLogger> eventLogger_;
};

namespace {
char applicationName[] = "moviromenu";
char platformOption[] = "-platform";
char offscreenName[] = "offscreen";
char* applicationArgv[] = {applicationName, platformOption, offscreenName, nullptr};

// Without a display and without a chosen platform the window runs offscreen.
int ApplicationArgc() {
  const bool chosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  return chosen || display ? 1 : 3;
}
int applicationArgc = 1;
}  // namespace

ModuleRuntime::ModuleRuntime() {
  // A browser has its own application object; a host without one gets ours.
  if (!QApplication::instance()) {
    applicationArgc = ApplicationArgc();
    application_ = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  }
  window::InstallQtTranslations();
  timers_ = std::make_unique<window::QtTimers>();
  platform_ = std::make_unique<platform::Services>(platform::PosixServices(*timers_));
  services_ = std::make_unique<Services>(*platform_);
  module_ = std::make_unique<ListFlashModule>(*services_, platform_->Collation);
}

ModuleRuntime::~ModuleRuntime() {
  module_.reset();
  services_.reset();
  if (application_) {
    // Notices still on screen belong to our application object: they go with it.
    // Guarded: a window may take windows it owns along when it goes.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) windows.append(widget);
    for (const QPointer<QWidget>& widget : windows) delete widget.data();
    application_.reset();
  }
}

void ModuleRuntime::SetSaveReport(std::function<void(const std::string&)> report) {
  services_->saveReport_ = std::move(report);
}

void ModuleRuntime::SetWindowScript(std::optional<WindowScriptSettings> script) {
  services_->script_ = std::move(script);
}

}  // namespace automation
