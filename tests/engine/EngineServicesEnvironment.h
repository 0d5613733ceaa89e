// The platform services the engine works with in a test program: this system's files, the
// user's collation and locale, and timers driven by hand. Set for the whole program, before
// the first test and taken away after the last.
#pragma once

#include <gtest/gtest.h>

#include "engine/TinySession.h"
#include "platform/doubles/ManualTimers.h"
#include "platform/posix/PosixServices.h"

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
  platform::Services services_ = platform::PosixServices(Timers());
};

inline ::testing::Environment* const kEngineServices =
    ::testing::AddGlobalTestEnvironment(new EngineServices);

}  // namespace engine_test
