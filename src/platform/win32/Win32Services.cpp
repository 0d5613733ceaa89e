// The clock and the idle timers of the Win32 backend.
#include "platform/win32/Win32Services.h"

#include "platform/Locale.h"
#include "platform/Services.h"
#include "platform/win32/Win32Registry.h"

// The system's headers come after the platform's: they spell some of its names as macros.
#include "platform/win32/Win32Api.h"

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  int64_t UtcMilliseconds() const override {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100-ns ticks since 1601-01-01; 11644473600 seconds lie between that and 1970-01-01.
    return static_cast<int64_t>(ticks / 10000) - 11644473600000LL;
  }
  uint64_t SteadyMilliseconds() const override { return GetTickCount64(); }
};

class IdleTimer : public Timer {
 public:
  void Start(uint32_t, std::function<void()>) override { running_ = true; }
  void Stop() override { running_ = false; }
  bool Running() const override { return running_; }

 private:
  bool running_ = false;
};

class IdleTimerSource : public Timers {
 public:
  std::unique_ptr<Timer> CreateTimer() override { return std::make_unique<IdleTimer>(); }
};

}  // namespace

Clock& Win32Clock() {
  static SystemClock clock;
  return clock;
}

Timers& IdleTimers() {
  static IdleTimerSource timers;
  return timers;
}

Services Win32Services(Timers& timers) {
  return Services{Win32FileSystem(),     Win32DefaultRegistry(),
                  Win32WindowMessages(), Win32NamedEvents(),
                  Win32ProcessStarter(), UserCollation(),
                  Win32Clock(),          timers,
                  SystemModuleLoader(),  UserLocale()};
}

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace platform
