// A second process for the window tests.
//   window_test_peer companion DIR   opens "TMoviroMainForm" in DIR, prints
//                                    "ready", then one "url<TAB>category" line
//                                    per add-download record, until WM_CLOSE.
//   window_test_peer post DIR CLASS NAME   posts the registered message NAME
//                                    to the window of CLASS; exit 0 when posted.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "companion/AddDownloadRecord.h"
#include "companion/CompanionLink.h"
#include "platform/PosixWindowMessages.h"

int main(int argc, char** argv) try {
  if (argc >= 3 && std::strcmp(argv[1], "companion") == 0) {
    platform::PosixWindowMessages windows(argv[2]);
    std::unique_ptr<platform::WindowEndpoint> endpoint;
    endpoint = windows.OpenWindow(
        companion::kMainWindowClass, [&endpoint](const platform::WindowMessage& m) {
          if (m.Msg == platform::WM_CLOSE) {
            endpoint->Quit();
          } else if (const auto* data = m.CopyData()) {
            const auto record = companion::DecodeAddDownloadRecord(
                std::span<const uint8_t>(static_cast<const uint8_t*>(data->lpData), data->cbData));
            if (record)
              std::printf("%s\t%d\n", record->UrlText().c_str(),
                          static_cast<int>(record->CategoryId));
            else
              std::printf("bad record of %u bytes\n", static_cast<unsigned>(data->cbData));
            std::fflush(stdout);
          }
          return platform::LRESULT{1};
        });
    std::printf("ready\n");
    std::fflush(stdout);
    endpoint->Run();
    return 0;
  }
  if (argc >= 5 && std::strcmp(argv[1], "post") == 0) {
    platform::PosixWindowMessages windows(argv[2]);
    const platform::WindowHandle target = windows.FindWindowA(argv[3]);
    if (!target) return 1;
    return windows.PostMessageA(target, windows.RegisterWindowMessageA(argv[4]), 0, 0) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: window_test_peer companion DIR | post DIR CLASS NAME\n");
  return 2;
} catch (const std::exception& e) {
  std::fprintf(stderr, "window_test_peer: %s\n", e.what());
  return 3;
}
