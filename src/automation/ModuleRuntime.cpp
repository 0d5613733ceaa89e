// Start-up and shutdown of the module, and the real services behind the ListFlash methods.
#include "automation/ModuleRuntime.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "automation/ComDocumentSource.h"
#include "companion/CompanionLink.h"
#include "engine/TinySession.h"
#include "platform/posix/PosixServices.h"
#include "scan/ScanDocument.h"
#include "store/AppDao.h"
#include "store/CategoryDelegate.h"
#include "store/CollectionSchema.h"
#include "store/EventLogger.h"
#include "window/CategoryManageUnit.h"
#include "window/CompanionLinkPort.h"
#include "window/EventNotifier.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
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
  FormWindow(const platform::Services& platform, const std::optional<WindowScriptSettings>& script,
             store::ICategorySource* categories, window::TWindowUtil* windowUtil,
             const std::function<void(const std::string&)>& report)
      : script_(script), companion_(platform.Messages, &platform.Registry) {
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
    services.Messages = &platform.Messages;
    services.Categories = categories;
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

}  // namespace

class ModuleRuntime::Services : public ListFlashServices {
 public:
  Services(const platform::Services& platform, store::ICategorySource& categories,
           window::TWindowUtil& windowUtil, store::TEventLogger& eventLogger)
      : platform_(platform),
        categories_(categories),
        windowUtil_(windowUtil),
        eventLogger_(eventLogger) {}

  bool StartCompanionIfNeeded() override {
    return companion::StartCompanionIfNeeded(installPath_,
                                             companion::CompanionServicesOf(platform_));
  }
  void ScanDocument(com::IDispatch* document, scan::TFlashUrls& urls) override {
    scan::ScanDocument(ComDocumentSource(document), urls);
  }
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override {
    return std::make_unique<FormWindow>(platform_, script_, &categories_, &windowUtil_,
                                        saveReport_);
  }
  void LogEvent(const std::string& text) override { eventLogger_.LogEvent(text); }

  std::optional<WindowScriptSettings> script_;
  std::function<void(const std::string&)> saveReport_;

 private:
  const platform::Services& platform_;
  store::ICategorySource& categories_;
  window::TWindowUtil& windowUtil_;
  store::TEventLogger& eventLogger_;
  std::string installPath_;
};

namespace {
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

ModuleRuntimeSettings DefaultModuleRuntimeSettings() {
  ModuleRuntimeSettings settings;
  const char* password = std::getenv("MOVIRO_DB_PASSWORD");
  settings.DatabasePassword = password ? password : store::kDefaultDatabasePassword;
  settings.ReportStartupError = ShowStartupError;
  return settings;
}

ModuleRuntime::ModuleRuntime(ModuleRuntimeSettings settings) : settings_(std::move(settings)) {
  try {
    Startup();
  } catch (const std::exception& error) {
    if (settings_.ReportStartupError) settings_.ReportStartupError(error.what());
    Shutdown();
    throw;
  } catch (...) {
    if (settings_.ReportStartupError) settings_.ReportStartupError("unknown error");
    Shutdown();
    throw;
  }
}

ModuleRuntime::~ModuleRuntime() {
  Shutdown();
}

void ModuleRuntime::Done(std::string_view step) {
  if (settings_.Trace) settings_.Trace(std::string("+") + std::string(step));
}

void ModuleRuntime::Undone(std::string_view step) {
  if (settings_.Trace) settings_.Trace(std::string("-") + std::string(step));
}

void ModuleRuntime::Startup() {
  // The platform's own start-up: a browser has its own application object; a host without one
  // gets ours. The engine components are owned by it.
  if (!QApplication::instance()) {
    applicationArgc = ApplicationArgc();
    application_ = std::make_unique<QApplication>(applicationArgc, applicationArgv);
  }
  window::InstallQtTranslations();
  if (settings_.Platform) {
    platform_ = settings_.Platform;
  } else {
    timers_ = std::make_unique<window::QtTimers>();
    ownPlatform_ = std::make_unique<platform::Services>(platform::PosixServices(*timers_));
    platform_ = ownPlatform_.get();
  }
  appDao_ = std::make_unique<store::TAppDao>(platform_->Files);

  windowUtil_ = std::make_unique<window::TWindowUtil>();
  Done("WindowUtil");

  // The engine's session list and its default session, working on the module's files.
  engine::Sessions().SetServices(platform_);
  engine::Session();
  sessionsStarted_ = true;
  Done("Sessions");

  store_ = store::InitCollectionStore(companion::ReadInstallPath(platform_->Registry),
                                      settings_.DatabasePassword, *appDao_);
  Done("CollectionStore");

  databaseOpen_ = true;  // what InitDatabase opened before failing is closed at shutdown too
  appDao_->InitDatabase(store_->Settings);
  Done("Database");

  categoryDelegate_ = std::make_unique<store::TCategoryDelegate>(*store_->CategoryDao);
  flashItemDelegate_ = std::make_unique<store::TFlashItemDelegate>();
  optionsDelegate_ = std::make_unique<store::TOptionsDelegate>();
  eventLogger_ = std::make_unique<store::TEventLogger>(std::make_unique<window::EventNotifier>());
  Done("Delegates");

  services_ =
      std::make_unique<Services>(*platform_, *categoryDelegate_, *windowUtil_, *eventLogger_);
  module_ = std::make_unique<ListFlashModule>(*services_, platform_->Collation);
  Done("ListFlash");
}

void ModuleRuntime::Shutdown() {
  if (module_) {
    module_.reset();
    services_.reset();
    Undone("ListFlash");
  }
  if (categoryDelegate_) {
    categoryDelegate_.reset();
    flashItemDelegate_.reset();
    optionsDelegate_.reset();
    eventLogger_.reset();
    Undone("Delegates");
  }
  if (store_) {
    store_.reset();
    Undone("CollectionStore");
  }
  if (sessionsStarted_) {
    // The list itself lives as long as the process. It lets go of the module's services only
    // once the application object's database and tables are gone (below), which still use them.
    Undone("Sessions");
  }
  if (windowUtil_) {
    windowUtil_.reset();
    Undone("WindowUtil");
  }
  // The application object goes last, with the components it owns: the three tables (closed),
  // the database (disconnected) and any window still alive, a category editor among them.
  if (appDao_) {
    appDao_.reset();
    if (databaseOpen_) Undone("Database");
    databaseOpen_ = false;
  }
  if (sessionsStarted_) {
    engine::Sessions().SetServices(nullptr);
    sessionsStarted_ = false;
  }
  ownPlatform_.reset();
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

const std::string& ModuleRuntime::DatabasePath() const {
  return store_->Settings.DatabasePath;
}

void ModuleRuntime::SetSaveReport(std::function<void(const std::string&)> report) {
  services_->saveReport_ = std::move(report);
}

void ModuleRuntime::SetWindowScript(std::optional<WindowScriptSettings> script) {
  services_->script_ = std::move(script);
}

}  // namespace automation
