// Opens the Flash list window on the URLs of the command line, as the browser
// call would, so that it can be tried by hand or driven by a script:
//   moviromenu-window [--tick all|N,...] [--save] [--screenshot FILE] URL...
// Save hands the ticked movies to a running companion application.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"
#include "platform/posix/PosixServices.h"
#include "window/CompanionLinkPort.h"
#include "window/QtDesktop.h"
#include "window/QtTimers.h"
#include "window/UnitShowAllSwf.h"
#include "window/WindowScript.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("moviromenu"));
  try {
    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
    window::TWindowScript script;
    const std::vector<std::string> urls = window::ParseWindowScript(args, script);
    if (!urls.empty() && (urls[0] == "-h" || urls[0] == "--help")) {
      std::puts("usage: moviromenu-window [--tick all|N,...] [--save] [--screenshot FILE] URL...");
      return 0;
    }
    window::QtTimers timers;
    const platform::Services system = platform::PosixServices(timers);
    platform::WindowMessages& windows = system.Messages;
    window::QtDesktop desktop;
    window::CompanionLinkPort companion(windows);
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
  } catch (const std::exception& error) {
    std::fprintf(stderr, "moviromenu-window: %s\n", error.what());
    return 1;
  }
}
