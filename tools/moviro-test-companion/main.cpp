// moviro.exe [-mini] [--log PATH]: the companion application's stand-in for Windows tests. It
// starts as the companion application does: opens its main window of class "TMoviroMainForm",
// then signals the start-up event "MoviroCreating", so a module that started it and waits on
// the event finds the window at once. It writes what it receives, one line each, to the log
// (PATH, else $MOVIRO_COMPANION_LOG, else "received.log" beside the program):
//   start <pid> <arguments...>      ready
//   add <category id> <url as hex> <all 108 bytes as hex>
//   bad-record <byte count>         ref1 <wParam> <lParam>
//   posted <class name> <1 or 0>    close        exit
//   category <add|delete> <id> ok   category error <message>
// A WM_COPYDATA whose dwData is kPostRefreshCommand asks it to post "ref1" to the window class
// named by the data, as the companion application does after it changed the category table;
// one whose dwData is kCategoryCommand changes the category table of the collection database
// beside the program first, through the engine under the file lock, as the companion
// application does. WM_CLOSE ends it.
#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "companion/AddDownloadRecord.h"
#include "companion/CompanionLink.h"
#include "companion/TestCompanionCommands.h"
#include "companion/TestCompanionParts.h"
#include "engine/TinySession.h"
#include "platform/ModuleLoader.h"
#include "platform/NamedEvent.h"
#include "platform/Services.h"
#include "platform/Timers.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Services.h"

namespace {

// The program's folder, with its separator: the install folder.
std::string ProgramFolder() {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.find_last_of("\\/") + 1);
}

std::string DefaultLogPath() {
  const char* named = std::getenv("MOVIRO_COMPANION_LOG");
  if (named != nullptr && *named != '\0') return named;
  return ProgramFolder() + "received.log";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace platform;
  std::string logPath;
  std::string start = "start " + std::to_string(_getpid());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--log" && i + 1 < argc) {
      logPath = argv[++i];
      continue;
    }
    start += ' ' + arg;
  }
  companion::TestLog log(logPath.empty() ? DefaultLogPath() : logPath);
  log.Line(start);
  // The engine works on this system's files, as the companion application's own does.
  const Services system = Win32Services(IdleTimers());
  engine::Sessions().SetServices(&system);
  try {
    WindowMessages& windows = system.Messages;
    const UINT ref1 = windows.RegisterWindowMessageA(companion::kRefreshMessageName);
    std::unique_ptr<WindowEndpoint> window;
    window = windows.OpenWindow(
        companion::kMainWindowClass, [&](const WindowMessage& message) -> LRESULT {
          if (const COPYDATASTRUCT* copy = message.CopyData()) {
            auto* bytes = static_cast<const uint8_t*>(copy->lpData);
            if (copy->dwData == companion::kCategoryCommand) {
              std::string target;
              try {
                target = companion::RunCategoryCommand(
                    ProgramFolder(),
                    companion::SplitTabs(
                        std::string(reinterpret_cast<const char*>(bytes), copy->cbData)),
                    log);
              } catch (const std::exception& e) {
                log.Line(std::string("category error ") + e.what());
                return 0;
              }
              const bool posted = windows.PostMessageA(windows.FindWindowA(target), ref1, 0, 0);
              log.Line("posted " + target + (posted ? " 1" : " 0"));
              return 1;
            }
            if (copy->dwData == companion::kPostRefreshCommand) {
              const std::string target(reinterpret_cast<const char*>(bytes), copy->cbData);
              const bool posted = windows.PostMessageA(windows.FindWindowA(target), ref1, 0, 0);
              log.Line("posted " + target + (posted ? " 1" : " 0"));
              return 1;
            }
            auto record = companion::DecodeAddDownloadRecord({bytes, copy->cbData});
            if (!record) {
              log.Line("bad-record " + std::to_string(copy->cbData));
              return 0;
            }
            log.Line("add " + std::to_string(record->CategoryId) + " " +
                     companion::Hex(reinterpret_cast<const uint8_t*>(record->Url.data()),
                                    record->UrlLength) +
                     " " + companion::Hex(bytes, copy->cbData));
            return 1;
          }
          if (message.Msg == ref1) {
            log.Line("ref1 " + std::to_string(message.wParam) + " " +
                     std::to_string(message.lParam));
          } else if (message.Msg == WM_CLOSE) {
            log.Line("close");
            window->Quit();
          }
          return 0;
        });
    if (!window) throw std::runtime_error("cannot open the main window");
    // The module that started this program waits on the event (manual reset); it is left set
    // while the program runs, as the window it announces exists until then.
    std::unique_ptr<NamedEvent> creating =
        system.Events.CreateEventA(companion::kCreatingEventName, true, false);
    if (creating) creating->SetEvent();
    log.Line("ready");
    window->Run();
  } catch (const std::exception& e) {
    log.Line(std::string("error ") + e.what());
    return 1;
  }
  log.Line("exit");
  return 0;
}
