// The second process of the platform contract tests, started through the system's program
// starter. Its first argument names the part it plays:
//   event NAME          opens the existing event NAME and sets it
//   window CLASS LOG    opens a window of CLASS and serves it until WM_CLOSE: replies to
//                       WM_USER with wParam + lParam, to WM_COPYDATA with a digest of the data,
//                       and logs "wParam lParam" of each WM_USER + 1 to LOG
//   numbers OUT         writes the registered numbers of "ref1" and "Second Name" to OUT
//   arguments OUT ...   writes "count:first:second" of the arguments after OUT to OUT
// Files are written under another name and renamed, so a reader sees them whole. A helper
// left behind by a failed test ends itself after a while.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "SystemBackends.h"

namespace {

using namespace platform;

void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream(path + ".tmp", std::ios::binary) << text;
  std::filesystem::rename(path + ".tmp", path);
}

int Event(const std::string& name) {
  auto event = testsupport::SystemNamedEvents().CreateEventA(name, true, false);
  if (!event || !event->AlreadyExisted()) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  event->SetEvent();
  return 0;
}

int Window(const std::string& className, const std::string& log) {
  std::ofstream out(log, std::ios::binary);
  std::unique_ptr<WindowEndpoint> endpoint;
  endpoint = testsupport::SystemWindowMessages().OpenWindow(
      className, [&](const WindowMessage& m) -> LRESULT {
        if (const COPYDATASTRUCT* copy = m.CopyData()) {
          const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
          LRESULT sum = 0;
          for (uint32_t i = 0; i < copy->cbData; ++i) sum += bytes[i];
          return sum * 1000 + copy->cbData * 10 + static_cast<LRESULT>(copy->dwData);
        }
        if (m.Msg == WM_CLOSE) endpoint->Quit();
        if (m.Msg == WM_USER + 1) out << m.wParam << ' ' << m.lParam << '\n' << std::flush;
        return static_cast<LRESULT>(m.wParam) + m.lParam;
      });
  if (!endpoint) return 1;
  endpoint->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    std::_Exit(3);
  }).detach();
  const std::string part = argc > 1 ? argv[1] : "";
  try {
    if (part == "event" && argc == 3) return Event(argv[2]);
    if (part == "window" && argc == 4) return Window(argv[2], argv[3]);
    if (part == "numbers" && argc == 3) {
      WindowMessages& messages = testsupport::SystemWindowMessages();
      WriteWhole(argv[2], std::to_string(messages.RegisterWindowMessageA("ref1")) + " " +
                              std::to_string(messages.RegisterWindowMessageA("Second Name")));
      return 0;
    }
    if (part == "arguments" && argc >= 3) {
      WriteWhole(argv[2], std::to_string(argc - 3) + ":" + (argc > 3 ? argv[3] : "") + ":" +
                              (argc > 4 ? argv[4] : ""));
      return 0;
    }
  } catch (...) {
    return 2;
  }
  return 4;
}
