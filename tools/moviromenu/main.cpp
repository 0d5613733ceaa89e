// moviromenu: plays the browser's part for the module. It registers or unregisters the module,
// or loads a page, creates mycom.ListFlash the way a page script does (ProgID, registry, the
// module's class object, IDispatch) and calls dealdoc, scan or scannew with the page's document.
// Without a display the window runs offscreen and the host prints what it showed.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "HostOptions.h"
#include "HtmlDocumentObject.h"
#include "automation/WindowScript.h"
#include "com/ErrorInfo.h"
#include "com/Server.h"
#include "platform/FileSystem.h"
#include "platform/ModuleLoader.h"
#include "platform/posix/PosixServices.h"
#include "scan/PageFile.h"

namespace {

using com::ComPtr;
using com::Variant;

constexpr const char* kProgId = "mycom.ListFlash";

// The cast to unsigned makes a negative code print as its plain bit pattern, E_FAIL as 0x80004005.
// That is ten characters and a terminator, which fits the buffer.
std::string HresultText(com::HRESULT hr) {
  if (hr == com::S_OK) return "S_OK";
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

// An explicit offscreen platform counts as headless even when a display exists. Otherwise both
// display variables must be absent; one that is set but empty still counts as a display.
bool Headless() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  if (platformName && std::string(platformName) == "offscreen") return true;
  return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

// Called by the module while its method runs, hence the flush: someone reading the output through
// a pipe sees the line at once. The first parameter is the context given at registration, null
// here.
void PrintSaveReport(void*, const char* report) {
  std::cout << "save: " << report << "\n" << std::flush;
}

void PrintShown(void*, const char* status, const char* const* urls, int count) {
  std::cout << "window: " << status << "\n";
  for (int i = 0; i < count; ++i) std::cout << "  " << (i + 1) << ". " << urls[i] << "\n";
  std::cout.flush();
}

// Adds the final newline only if the text lacks one. Testing for an empty text first keeps the
// index strlen - 1 from wrapping around.
void PrintReport(void*, const char* text) {
  std::cout << text;
  if (*text && text[std::strlen(text) - 1] != '\n') std::cout << "\n";
  std::cout.flush();
}

// Notices the module left on screen (its own popups; a desktop service shows them itself).
void PrintNotices() {
  // The host creates no QApplication itself, so there is none if the module did not need one, and
  // then there are no widgets to list.
  if (!QApplication::instance()) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && std::string(w->metaObject()->className()) == "window::EventNotifierPopup")
      std::cout << "notice: " << w->windowTitle().toStdString() << ": "
                << w->accessibleDescription().toStdString() << "\n";
}

// The module beside an installed host (in the package's library folder), else the one built
// with it.
std::string DefaultModulePath(const platform::Services& system) {
  // The folder is kept with its slash: "/opt/bin/moviromenu" gives "/opt/bin/", to which the
  // library path is appended. Normalising works on the text alone; the existence test afterwards
  // decides whether this path is used.
  const std::string program = platform::ProgramPath();
  const std::size_t slash = program.rfind('/');
  if (slash != std::string::npos) {
    const std::string installed =
        std::filesystem::path(program.substr(0, slash + 1) + MOVIRO_INSTALLED_MODULE)
            .lexically_normal()
            .string();
    if (system.Files.FileExists(installed)) return installed;
  }
  return MOVIRO_MODULE_PATH;
}

// Loads the module by path, not through the registry, because before registration the class has no
// entry there. A path given with --module goes before the default.
int RunRegistration(const host::HostOptions& o, const platform::Services& system) {
  const std::string path = o.Module.empty() ? DefaultModulePath(system) : o.Module;
  auto server = com::InprocServer::Load(system.Modules, path);
  const bool reg = o.Command == "register";
  const com::HRESULT hr = reg ? server->RegisterServer() : server->UnregisterServer();
  if (com::Failed(hr)) {
    std::cerr << "moviromenu: " << o.Command << " failed (" << HresultText(hr) << ")\n";
    return 1;
  }
  std::cout << (reg ? "registered " : "unregistered ") << kProgId << ": " << server->Path() << "\n";
  return 0;
}

// Finds the module through the registry as a page script would, then calls one object for each
// page in turn. A failing method call sets the exit code to 1 but does not stop the remaining
// pages; a page that cannot be loaded ends the run.
int RunOpen(const host::HostOptions& o, const platform::Services& system) {
  platform::Registry& registry = system.Registry;
  const com::GUID clsid = com::ClsidFromProgId(registry, kProgId);
  const std::string modulePath = com::InprocServerPath(registry, clsid);
  std::cout << "class " << kProgId << " " << com::GuidToString(clsid) << " in " << modulePath
            << "\n";

  auto server = com::InprocServer::Load(system.Modules, modulePath);
  int exitCode = 0;
  // This export is optional: a module without it still runs, only without the "save:" lines. The
  // script export below is required once a script is needed.
  if (auto setReport =
          reinterpret_cast<MoviroSetSaveReportFn>(server->Symbol(MOVIRO_SET_SAVE_REPORT)))
    setReport(&PrintSaveReport, nullptr);
  {
    // A run without a display is scripted even if no step was asked for, as nobody could operate
    // the window. --category-folder needs no test here, because the parser accepts it only
    // together with --add-category.
    const bool scripted = Headless() || !o.Tick.empty() || o.Save || !o.Screenshot.empty() ||
                          !o.Category.empty() || !o.AddCategory.empty() ||
                          !o.DeleteCategory.empty();
    if (scripted) {
      auto setScript =
          reinterpret_cast<MoviroSetWindowScriptFn>(server->Symbol(MOVIRO_SET_WINDOW_SCRIPT));
      if (!setScript) throw std::runtime_error("the module cannot run its window for a script");
      // An empty option becomes a null pointer, meaning the step was not asked for. The other
      // pointers refer to strings inside o, which outlives the calls to the module.
      auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
      const MoviroWindowScript script{text(o.Tick),
                                      text(o.Screenshot),
                                      o.Save ? 1 : 0,
                                      &PrintShown,
                                      nullptr,
                                      text(o.Category),
                                      text(o.AddCategory),
                                      text(o.CategoryFolder),
                                      text(o.DeleteCategory),
                                      &PrintReport};
      // Set before the object is created and called, so that the script is in place when a method
      // opens the window.
      setScript(&script);
    }
    ComPtr<com::IClassFactory> factory;
    // The usual COM route: the module's class object first, then an instance from it, with a null
    // outer object because nothing aggregates it.
    com::CheckHresult(server->GetClassObject(clsid, com::IClassFactory::kIid, factory.PutVoid()),
                      "DllGetClassObject");
    ComPtr<com::IDispatch> object;
    com::CheckHresult(factory->CreateInstance(nullptr, com::IDispatch::kIid, object.PutVoid()),
                      "CreateInstance");

    for (const std::string& pagePath : o.Pages) {
      // An empty address is passed as no address, leaving the choice to the loader. A given --url
      // applies to every page of the run.
      auto page = scan::LoadHtmlFile(
          system.Files, pagePath, o.Url.empty() ? std::nullopt : std::optional<std::string>(o.Url));
      std::cout << "page: " << pagePath << " at " << page->Location() << "\n";
      auto document = host::CreateHtmlDocumentObject(page);
      std::vector<Variant> args;
      // scannew takes the movies first and the document second; dealdoc and scan get the document
      // alone, and --movie and --urls-as have no effect on them.
      if (o.Method == "scannew") {
        switch (o.Urls) {
          case host::UrlsKind::kArray: {
            // Without any --movie this passes an empty array, which is still an array and so
            // differs from the other kinds.
            com::SafeArray movies;
            for (const auto& m : o.Movies) movies.Elements.push_back(Variant::FromString(m));
            args.emplace_back(std::move(movies));
            break;
          }
          case host::UrlsKind::kString:
            // Only the first movie is used, or an empty string if there is none; the number and
            // object kinds ignore the movies altogether.
            args.push_back(Variant::FromString(o.Movies.empty() ? "" : o.Movies.front()));
            break;
          case host::UrlsKind::kNumber:
            args.emplace_back(std::int32_t{1});
            break;
          case host::UrlsKind::kObject:
            args.emplace_back(host::CreatePlainObject().Get());
            break;
        }
      }
      args.emplace_back(document.Get());

      // Flushed before the call so that this line comes ahead of whatever the callbacks print
      // during it.
      std::cout << "calling " << o.Method << "\n" << std::flush;
      // Only a COM failure is reported per page. Any other exception leaves the function and ends
      // the run in main.
      try {
        com::InvokeMethod(object.Get(), o.Method, args);
        std::cout << "result: S_OK\n";
      } catch (const com::EComError& e) {
        std::cout << "result: " << HresultText(e.Code()) << "\n";
        std::cerr << "moviromenu: " << o.Method << " failed: " << e.what() << " ("
                  << HresultText(e.Code()) << ")\n";
        exitCode = 1;
      }
    }
    // Runs once after the last page, while the module is still loaded and its popups still exist.
    PrintNotices();
  }
  // The block above has closed, so the host's factory, object, documents and arguments are
  // released. Asking earlier would count the host's own references; the answer only gives a
  // message and leaves the exit code alone.
  if (server->CanUnloadNow() != com::S_OK) std::cerr << "moviromenu: module still in use\n";
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const host::HostOptions o =
        host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (o.Command == "help") {
      std::cout << host::kUsage;
      return 0;
    }
    // The host has no event loop of its own; the module brings the toolkit's.
    const platform::Services system = platform::PosixServices(platform::IdleTimers());
    // The parser lets through only open, register, unregister and help, so what is left here is
    // one of the two registration commands.
    return o.Command == "open" ? RunOpen(o, system) : RunRegistration(o, system);
  } catch (const host::EUsage& e) {
    // EUsage derives from std::runtime_error, so this handler must stand before the general one;
    // otherwise a usage error would return 1 without the usage text.
    std::cerr << "moviromenu: " << e.what() << "\n" << host::kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "moviromenu: " << e.what() << "\n";
    return 1;
  }
}
