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
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "framework/Field.h"
#include "platform/posix/PosixServices.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string out;
  char item[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(item, sizeof item, "%02x", bytes[i]);
    out += item;
  }
  return out.empty() ? "-" : out;
}

class Log {
 public:
  explicit Log(std::string path) : path_(std::move(path)) {}
  // Each line is appended and closed at once, so a reader sees it whole.
  void Line(const std::string& text) {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << text << '\n';
  }

 private:
  std::string path_;
};

std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Changes the category table the way the companion application does: through a table of its
// own on the shared file, under the file lock. Returns the window class to notify.
std::string RunCategoryCommand(const std::string& folder, const std::vector<std::string>& f,
                               Log& log) {
  const char* password = std::getenv("MOVIRO_DB_PASSWORD");
  engine::TTinyTable table(nullptr);
  table.SetDatabaseName(folder + "moviro.dat");
  table.SetTableName("category");
  table.SetPassword(password ? password : "wkp");
  table.Open();
  if (f.size() == 6 && f[0] == "add") {
    table.Append();
    table.FieldByName("id").SetAsInteger(std::stoi(f[1]));
    table.FieldByName("parent_id").SetAsInteger(std::stoi(f[2]));
    table.FieldByName("level").SetAsInteger(0);
    table.FieldByName("name").SetAsString(f[3]);
    table.FieldByName("path").SetAsString(f[4]);
    table.Post();
  } else if (f.size() == 3 && f[0] == "delete") {
    if (table.FindKey("ById", {framework::TVariant(std::stoi(f[1]))})) table.Delete();
  } else {
    throw std::invalid_argument("bad category command");
  }
  table.Close();
  log.Line("category " + f[0] + " " + f[1] + " ok");
  return f.back();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace platform;
  std::string self = argv[0];
  std::string folder = self.substr(0, self.rfind('/') + 1);
  Log log(folder + "received.log");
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
                target = RunCategoryCommand(
                    folder,
                    SplitTabs(std::string(reinterpret_cast<const char*>(bytes), copy->cbData)),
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
                     Hex(reinterpret_cast<const uint8_t*>(record->Url.data()), record->UrlLength) +
                     " " + Hex(bytes, copy->cbData));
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
