// The program starter's contract, run against the system's backend (posix_spawn on POSIX, the
// system's WinExec on Windows): a program starts detached with the arguments of its command
// line, and a command line that names no program is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "SystemBackends.h"

namespace platform {
namespace {

TEST(ProcessStartContract, StartsAProgramWithItsArgumentsAndReturnsAtOnce) {
  testsupport::ContractUser user;
  const std::string out = user / "out";
  ProcessStarter& starter = testsupport::SystemProcessStarter();
  ASSERT_TRUE(starter.WinExec(
      testsupport::HelperCommand("arguments \"" + out + "\" -mini  \"two words\""), SW_SHOW));
  ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(testsupport::ReadWholeFile(out), "2:-mini:two words");
}

TEST(ProcessStartContract, RefusesACommandLineThatNamesNoProgram) {
  testsupport::ContractUser user;
  ProcessStarter& starter = testsupport::SystemProcessStarter();
  const std::string missing = user / "missing";
  EXPECT_FALSE(starter.WinExec("\"" + missing + "\" -mini", SW_SHOW));
  EXPECT_FALSE(starter.WinExec(missing + " -mini", SW_SHOW));
  EXPECT_FALSE(starter.WinExec("", SW_SHOW));
}

}  // namespace
}  // namespace platform
