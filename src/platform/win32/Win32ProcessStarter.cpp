// The Win32 backend of program starts: the system's WinExec, which finds the program of the
// command line itself. The command line crosses in the system's ANSI code page; one that the
// code page cannot spell is refused rather than started as some other program.
#include "platform/ProcessStart.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

class Win32Starter final : public ProcessStarter {
 public:
  bool WinExec(const std::string& commandLine, int showCmd) override {
    const std::wstring wide = win32::Widen(commandLine);
    if (wide.empty()) return false;
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        ansi.data(), n, nullptr, nullptr);
    // Values above 31 mean the program was started.
    return ::WinExec(ansi.c_str(), static_cast<UINT>(showCmd)) > 31;
  }
};

}  // namespace

ProcessStarter& Win32ProcessStarter() {
  static Win32Starter starter;
  return starter;
}

}  // namespace platform
