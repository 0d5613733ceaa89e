// Start-up and shutdown of the module, and the real services behind the ListFlash methods.
#include "automation/ModuleRuntime.h"

#include <cstdlib>

#include "automation/ComDocumentSource.h"
#include "companion/CompanionLink.h"
#include "engine/TinySession.h"
#include "scan/ScanDocument.h"
#include "store/AppDao.h"
#include "store/CategoryDelegate.h"
#include "store/CollectionSchema.h"
#include "store/EventLogger.h"
#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#else
#include "platform/posix/PosixServices.h"
#endif

namespace automation {

namespace {
// The implementation is picked at compile time. The timers come from the toolkit, so the result
// must not be used once the toolkit has stopped.
platform::Services SystemServices(platform::Timers& timers) {
#ifdef _WIN32
  return platform::Win32Services(timers);
#else
  return platform::PosixServices(timers);
#endif
}
}  // namespace

// Adapter between the narrow interface the ListFlash methods see and the real scanner, companion
// link and toolkit. It owns none of the four objects it refers to, so Startup makes it after them
// and Shutdown destroys it before them.
class ModuleRuntime::Services : public ListFlashServices {
 public:
  Services(const platform::Services& platform, store::ICategorySource& categories,
           ModuleToolkit& toolkit, store::TEventLogger& eventLogger)
      : platform_(platform),
        categories_(categories),
        toolkit_(toolkit),
        eventLogger_(eventLogger) {}

  bool StartCompanionIfNeeded() override {
    return companion::StartCompanionIfNeeded(installPath_,
                                             companion::CompanionServicesOf(platform_));
  }
  void ScanDocument(com::IDispatch* document, scan::TFlashUrls& urls) override {
    scan::ScanDocument(ComDocumentSource(document), urls);
  }
  std::unique_ptr<FlashListWindow> CreateFlashListWindow() override {
    // The setup is a temporary whose members refer to script_ and saveReport_, so a window sees
    // the values set by the time it is created.
    return toolkit_.CreateFlashListWindow({platform_, script_, &categories_, saveReport_});
  }
  void LogEvent(const std::string& text) override { eventLogger_.LogEvent(text); }

  // Public because ModuleRuntime's setters write these two directly; without a value the window is
  // run by the user.
  std::optional<WindowScriptSettings> script_;
  std::function<void(const std::string&)> saveReport_;

 private:
  const platform::Services& platform_;
  store::ICategorySource& categories_;
  ModuleToolkit& toolkit_;
  store::TEventLogger& eventLogger_;
  std::string installPath_;
};

WindowScriptSettings WindowScriptFrom(const MoviroWindowScript& script) {
  // Null strings become empty ones, since a std::string cannot be made from null. The texts are
  // copied, but Context and the callbacks are kept as plain pointers and must stay valid as long
  // as the script is in use.
  WindowScriptSettings s;
  s.Tick = script.Tick ? script.Tick : "";
  s.Screenshot = script.Screenshot ? script.Screenshot : "";
  s.Save = script.Save != 0;
  s.OnShown = script.OnShown;
  s.Context = script.Context;
  s.Category = script.Category ? script.Category : "";
  s.AddCategory = script.AddCategory ? script.AddCategory : "";
  s.CategoryFolder = script.CategoryFolder ? script.CategoryFolder : "";
  s.DeleteCategory = script.DeleteCategory ? script.DeleteCategory : "";
  s.OnReport = script.OnReport;
  return s;
}

ModuleRuntimeSettings DefaultModuleRuntimeSettings() {
  ModuleRuntimeSettings settings;
  const char* password = std::getenv("MOVIRO_DB_PASSWORD");
  // The default applies just when the variable is unset; one set to an empty text gives an empty
  // password.
  settings.DatabasePassword = password ? password : store::kDefaultDatabasePassword;
  return settings;
}

ModuleRuntime::ModuleRuntime(ModuleRuntimeSettings settings, std::unique_ptr<ModuleToolkit> toolkit)
    : settings_(std::move(settings)), toolkit_(std::move(toolkit)) {
  // The caller's hook takes precedence over the toolkit's box.
  auto report = [this](const std::string& text) {
    if (settings_.ReportStartupError)
      settings_.ReportStartupError(text);
    else
      toolkit_->ReportStartupError(text);
  };
  try {
    Startup();
  } catch (const std::exception& error) {
    // Reported before Shutdown, because the toolkit's box needs the application object that
    // Shutdown stops.
    report(error.what());
    // The destructor does not run for an object whose constructor throws, so the finished steps
    // are undone here.
    Shutdown();
    throw;
  } catch (...) {
    report("unknown error");
    Shutdown();
    throw;
  }
}

ModuleRuntime::~ModuleRuntime() {
  Shutdown();
}

void ModuleRuntime::Done(std::string_view step) {
  // Step "Sessions" is traced as "+Sessions", and as "-Sessions" when undone.
  if (settings_.Trace) settings_.Trace(std::string("+") + std::string(step));
}

void ModuleRuntime::Undone(std::string_view step) {
  if (settings_.Trace) settings_.Trace(std::string("-") + std::string(step));
}

void ModuleRuntime::Startup() {
  // The platform's own start-up: the toolkit's application object, which owns the engine
  // components.
  applicationStarted_ = true;
  // The flag above is set first, so StopApplication also runs after a start that failed halfway.
  // This call must precede Timers below.
  toolkit_->StartApplication();
  if (settings_.Platform) {
    platform_ = settings_.Platform;
  } else {
    ownPlatform_ = std::make_unique<platform::Services>(SystemServices(toolkit_->Timers()));
    platform_ = ownPlatform_.get();
  }
  appDao_ = std::make_unique<store::TAppDao>(platform_->Files);

  // Set before the call, so a half-made editor opener is freed as well.
  windowUtilMade_ = true;
  toolkit_->CreateWindowUtil();
  engine::Sessions().SetLoginPrompt(toolkit_->LoginPrompt());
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

  // Works on the store's CategoryDao, which is why Shutdown drops the delegates before the store.
  categoryDelegate_ = std::make_unique<store::TCategoryDelegate>(*store_->CategoryDao);
  flashItemDelegate_ = std::make_unique<store::TFlashItemDelegate>();
  optionsDelegate_ = std::make_unique<store::TOptionsDelegate>();
  eventLogger_ = std::make_unique<store::TEventLogger>(toolkit_->CreateNotifier());
  Done("Delegates");

  // Comes last because it refers to the platform, the category delegate, the toolkit and the event
  // logger, which must all exist by now.
  services_ = std::make_unique<Services>(*platform_, *categoryDelegate_, *toolkit_, *eventLogger_);
  module_ = std::make_unique<ListFlashModule>(*services_, platform_->Collation);
  Done("ListFlash");
}

// Each block tests its own pointer or flag, so this works after a partial start-up and does
// nothing for steps already undone. Trace names appear just for steps that were reached.
void ModuleRuntime::Shutdown() {
  if (module_) {
    // The module goes before the services it was built on.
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
  if (windowUtilMade_) {
    // The session list is shared by the process, so the prompt is cleared just when it is still
    // this toolkit's. It has to happen before FreeWindowUtil destroys the prompt.
    if (engine::Sessions().LoginPrompt() == toolkit_->LoginPrompt())
      engine::Sessions().SetLoginPrompt(nullptr);
    toolkit_->FreeWindowUtil();
    windowUtilMade_ = false;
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
    // The sessions hold a bare pointer to the platform services, so it is cleared before
    // ownPlatform_ is freed below.
    engine::Sessions().SetServices(nullptr);
    sessionsStarted_ = false;
  }
  // Freed before StopApplication, since these services were built on the toolkit's timers, which
  // go with the application.
  ownPlatform_.reset();
  if (applicationStarted_) {
    toolkit_->StopApplication();
    applicationStarted_ = false;
  }
}

const std::string& ModuleRuntime::DatabasePath() const {
  // Needs the store, so it may be called just between a successful construction and Shutdown.
  return store_->Settings.DatabasePath;
}

void ModuleRuntime::SetSaveReport(std::function<void(const std::string&)> report) {
  // Takes effect for windows created afterwards; an empty function switches the report off.
  services_->saveReport_ = std::move(report);
}

void ModuleRuntime::SetWindowScript(std::optional<WindowScriptSettings> script) {
  services_->script_ = std::move(script);
}

}  // namespace automation
