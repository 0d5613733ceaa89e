// Opens the Flash list window on the URLs of the command line, as the browser
// call would, so that it can be tried by hand or driven by a script:
//   moviromenu-window [--tick all|N,...] [--save] [--screenshot FILE] URL...
// Save hands the ticked movies to a running companion application.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "platform/posix/PosixServices.h"
#include "window/CompanionLinkPort.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
#include "window/UnitShowAllSwf.h"
#include "window/WindowScript.h"

namespace {

const char kUsage[] =
    "usage: moviromenu-window [--tick all|N,...] [--save] [--screenshot FILE] URL...\n"
    "       moviromenu-window --help\n"
    "Opens the Flash list window on the given movie addresses. --tick ticks movies,\n"
    "--save presses Save (the ticked movies go to a running companion application),\n"
    "--screenshot writes the window as PNG. Without a display it runs offscreen.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  // Without a display and without a chosen platform the window runs offscreen,
  // as it does inside the host.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("moviromenu"));
  try {
    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
    window::TWindowScript script;
    const std::vector<std::string> urls = window::ParseWindowScript(args, script);
    // This window has the design-time tree only; the categories live in the module's database.
    if (!script.Category.empty() || !script.AddCategory.empty() || !script.DeleteCategory.empty() ||
        !script.CategoryFolder.empty())
      throw std::invalid_argument(
          "the category steps need the collection database: use moviromenu open");
    window::QtTimers timers;
    const platform::Services system = platform::PosixServices(timers);
    platform::WindowMessages& windows = system.Messages;
    window::QtDesktop desktop;
    window::CompanionLinkPort companion(windows, &system.Registry);
    companion.OnSaved = [](const companion::TSaveReport& report) {
      std::printf("save: %s\n", companion::DescribeSaveReport(report).c_str());
      std::fflush(stdout);
    };
    window::TFormShowAllSwfServices services;
    services.Desktop = &desktop;
    services.Companion = &companion;
    services.Messages = &windows;
    window::TFormShowAllSwf form(services);
    desktop.SetParent(&form);
    form.SetUrls(urls);
    form.BuildFlashItems();
    window::RunWindowScript(form, script);
    return 0;
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "moviromenu-window: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "moviromenu-window: %s\n", error.what());
    return 1;
  }
}
