// The platform services the engine works with in a test program: this system's files, the
// user's collation and locale, and timers driven by hand. Set for the whole program, before
// the first test and taken away after the last.
#pragma once

#include <gtest/gtest.h>

#include "engine/TinySession.h"
#include "platform/doubles/ManualTimers.h"
#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#else
#include "platform/posix/PosixServices.h"
#endif

namespace engine_test {

class EngineServices : public ::testing::Environment {
 public:
  void SetUp() override { engine::Sessions().SetServices(&services_); }
  void TearDown() override { engine::Sessions().SetServices(nullptr); }
  static platform::ManualTimers& Timers() {
    static platform::ManualTimers timers;
    return timers;
  }

 private:
#ifdef _WIN32
  platform::Services services_ = platform::Win32Services(Timers());
#else
  platform::Services services_ = platform::PosixServices(Timers());
#endif
};

inline ::testing::Environment* const kEngineServices =
    ::testing::AddGlobalTestEnvironment(new EngineServices);

}  // namespace engine_test
