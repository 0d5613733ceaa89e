// The services object of doubles: every service is the double the test can see, and nothing
// reaches the system.
#include "platform/doubles/TestServices.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Acts through the Services view of a TestServices object and checks the effect on the matching
// double, or sets the double and reads through the view, which shows that both are the same
// objects. Time moves only when the test advances it.
TEST(ServicesTest, TestServicesHandOutTheirDoublesOnly) {
  TestServices doubles;
  const Services& services = doubles;
  WriteWholeFile(services.Files, "/db/a.tdb", "abc", 3);
  EXPECT_TRUE(doubles.Files.FileExists("/db/a.tdb"));

  services.Registry.WriteString(RootKey::HKEY_CURRENT_USER, "\\SoftWare\\x", "v", "1");
  EXPECT_EQ(doubles.Registry.ReadString(RootKey::HKEY_CURRENT_USER, "\\SoftWare\\x", "v"), "1");

  EXPECT_TRUE(services.Processes.WinExec("/opt/x/moviro.exe -mini", 1));
  EXPECT_EQ(doubles.Processes.CommandLines, std::vector<std::string>{"/opt/x/moviro.exe -mini"});

  int ticks = 0;
  auto timer = services.Timers.CreateTimer();
  timer->Start(10, [&] { ++ticks; });
  doubles.Timers.Advance(25);
  // With a period of 10, the ticks at 10 and 20 fall within 25.
  EXPECT_EQ(ticks, 2);

  doubles.Clock.Advance(5);
  // Advancing the timers by 25 did not move this clock.
  EXPECT_EQ(services.Clock.SteadyMilliseconds(), 5u);
  doubles.Clock.SetLocalNow(LocalTime{1999, 12, 31, 23, 59, 58, 0});
  EXPECT_EQ(services.Clock.LocalNow().Year * 10000 + services.Clock.LocalNow().Second, 19990058);
  EXPECT_LT(services.Collation.Compare("a", "B", true), 0);
  EXPECT_THROW(services.Modules.Load("libm.so.6"), EModuleError);
}

}  // namespace
}  // namespace platform
