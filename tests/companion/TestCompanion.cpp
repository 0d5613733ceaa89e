// A stand-in for the companion application, for tests: opens the main window
// class, signals the start-up event when started with "-mini", and writes
// what it receives, one line each, to "received.log" beside its program:
//   start <pid> <arguments...>      ready
//   add <category id> <url as hex> <all 108 bytes as hex>
//   bad-record <byte count>         ref1 <wParam> <lParam>
//   posted <class name> <1 or 0>    close        exit
//   category <add|delete> <id> ok   category error <message>
// A WM_COPYDATA whose dwData is kPostRefreshCommand asks it to post "ref1" to
// the window class named by the data; one whose dwData is kCategoryCommand
// changes the category table of its collection database first.
// MOVIRO_TEST_COMPANION_SILENT=1 keeps it from signalling.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sstream>
#include <vector>

#include "companion/AddDownloadRecord.h"
#include "companion/CompanionLink.h"
#include "companion/TestCompanionCommands.h"
#include "companion/TestCompanionParts.h"
#include "engine/TinySession.h"
#include "platform/posix/PosixServices.h"

int main(int argc, char** argv) {
  using namespace platform;
  std::string self = argv[0];
  std::string folder = self.substr(0, self.rfind('/') + 1);
  companion::TestLog log(folder + "received.log");
  bool mini = false;
  std::string start = "start " + std::to_string(::getpid());
  for (int i = 1; i < argc; ++i) {
    start += ' ';
    start += argv[i];
    if (std::string(argv[i]) == "-mini") mini = true;
  }
  log.Line(start);
  // The engine works on this system's files, as the companion application's own does.
  const platform::Services system = PosixServices(IdleTimers());
  engine::Sessions().SetServices(&system);
  try {
    WindowMessages& windows = DefaultWindowMessages();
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
                    folder,
                    companion::SplitTabs(
                        std::string(reinterpret_cast<const char*>(bytes), copy->cbData)),
                    log);
              } catch (const std::exception& e) {
                log.Line(std::string("category error ") + e.what());
                return 0;
              }
              bool posted = windows.PostMessageA(windows.FindWindowA(target), ref1, 0, 0);
              log.Line("posted " + target + (posted ? " 1" : " 0"));
              return 1;
            }
            if (copy->dwData == companion::kPostRefreshCommand) {
              std::string target(reinterpret_cast<const char*>(bytes), copy->cbData);
              bool posted = windows.PostMessageA(windows.FindWindowA(target), ref1, 0, 0);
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
    std::unique_ptr<NamedEvent> creating;
    const char* silent = std::getenv("MOVIRO_TEST_COMPANION_SILENT");
    if (mini && !(silent && std::string(silent) == "1")) {
      creating = DefaultNamedEvents().CreateEventA(companion::kCreatingEventName, true, false);
      if (creating) creating->SetEvent();
    }
    log.Line("ready");
    window->Run();
  } catch (const std::exception& e) {
    log.Line(std::string("error ") + e.what());
    return 1;
  }
  log.Line("exit");
  return 0;
}
