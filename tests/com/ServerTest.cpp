#include "com/Server.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestModuleInterface.h"
#include "com/ErrorInfo.h"
#include "platform/posix/PosixServices.h"

namespace com {
namespace {

using Counters = int* (*)(int);

TEST(ComServerTest, StartUpRunsAfterLoadingAndShutdownBeforeUnloading) {
  ::unsetenv("MOVIRO_TEST_MODULE_FAIL");
  // A handle of our own keeps the module in memory so its counters can be read afterwards.
  auto keep = platform::SystemModuleLoader().Load(COM_TEST_MODULE_PATH);
  auto counters = reinterpret_cast<Counters>(keep->Symbol("ComTestModuleCounters"));
  ASSERT_NE(counters, nullptr);
  const int attachesBefore = *counters(0);
  const int detachesBefore = *counters(1);
  {
    auto server = InprocServer::Load(platform::SystemModuleLoader(), COM_TEST_MODULE_PATH);
    EXPECT_EQ(*counters(0), attachesBefore + 1);
    EXPECT_EQ(*counters(1), detachesBefore);
    EXPECT_EQ(server->CanUnloadNow(), S_FALSE);
    // An entry point the module lacks is an error, not a crash.
    EXPECT_THROW(server->RegisterServer(), platform::EModuleError);
  }
  EXPECT_EQ(*counters(1), detachesBefore + 1);
}

TEST(ComServerTest, FailedStartUpMakesTheLoadFail) {
  ::setenv("MOVIRO_TEST_MODULE_FAIL", "1", 1);
  try {
    InprocServer::Load(platform::SystemModuleLoader(), COM_TEST_MODULE_PATH);
    FAIL();
  } catch (const platform::EModuleError& e) {
    EXPECT_NE(std::string(e.what()).find("start-up refused"), std::string::npos);
  }
  ::unsetenv("MOVIRO_TEST_MODULE_FAIL");
}

// The module and this program share one runtime, so an error object the module's method set
// is there for a caller that called the method straight through the interface table.
TEST(ComServerTest, ErrorObjectOfAModuleMethodReachesTheCaller) {
  ::unsetenv("MOVIRO_TEST_MODULE_FAIL");
  auto server = InprocServer::Load(platform::SystemModuleLoader(), COM_TEST_MODULE_PATH);
  {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        server->GetClassObject(comtest::kClsidFailing, IClassFactory::kIid, factory.PutVoid()),
        S_OK);
    ComPtr<comtest::IFailing> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, comtest::IFailing::kIid, object.PutVoid()), S_OK);
    SetErrorInfo(std::nullopt);
    EXPECT_EQ(object->Fail("the page has no document"), E_FAIL);
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Description, "the page has no document");
    EXPECT_EQ(info->Source, "comtest.Failing");
    EXPECT_EQ(info->HelpContext, 7u);
    EXPECT_FALSE(GetErrorInfo().has_value());  // taken
  }
}

}  // namespace
}  // namespace com
