#include "platform/ComServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

using Counters = int* (*)(int);

TEST(ComServerTest, StartUpRunsAfterLoadingAndShutdownBeforeUnloading) {
  ::unsetenv("MOVIRO_TEST_MODULE_FAIL");
  // A handle of our own keeps the module in memory so its counters can be read afterwards.
  auto keep = SystemModuleLoader().Load(COM_TEST_MODULE_PATH);
  auto counters = reinterpret_cast<Counters>(keep->Symbol("ComTestModuleCounters"));
  ASSERT_NE(counters, nullptr);
  const int attachesBefore = *counters(0);
  const int detachesBefore = *counters(1);
  {
    auto server = InprocServer::Load(SystemModuleLoader(), COM_TEST_MODULE_PATH);
    EXPECT_EQ(*counters(0), attachesBefore + 1);
    EXPECT_EQ(*counters(1), detachesBefore);
    EXPECT_EQ(server->CanUnloadNow(), S_FALSE);
    // An entry point the module lacks is an error, not a crash.
    EXPECT_THROW(server->RegisterServer(), EModuleError);
  }
  EXPECT_EQ(*counters(1), detachesBefore + 1);
}

TEST(ComServerTest, FailedStartUpMakesTheLoadFail) {
  ::setenv("MOVIRO_TEST_MODULE_FAIL", "1", 1);
  try {
    InprocServer::Load(SystemModuleLoader(), COM_TEST_MODULE_PATH);
    FAIL();
  } catch (const EModuleError& e) {
    EXPECT_NE(std::string(e.what()).find("start-up refused"), std::string::npos);
  }
  ::unsetenv("MOVIRO_TEST_MODULE_FAIL");
}

}  // namespace
}  // namespace platform
