// What the Win32 backends do beyond the contracts they share with the POSIX ones (those run in
// the contract tests): starting a program through the system's command interpreter, reading
// dates in the system's own forms, and the services object.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/Locale.h"
#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Services.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

// Runs the Win32 backends against the live system instead of doubles. A program start is proved by
// the file the started command writes, dates are read through the user's locale, and the services
// object is compared by address with the shared backend instances. The random suffix added to
// names keeps parallel or repeated runs from meeting each other's files.
std::string UniqueName(const char* stem) {
  return std::string(stem) + std::to_string(std::random_device{}());
}

TEST(Win32ProcessStarter, StartsAProgramDetachedAndRefusesAMissingOne) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / (UniqueName("moviro-started-") + ".txt");
  // The marker path is quoted because the temp folder's name may hold spaces.
  ASSERT_TRUE(Win32ProcessStarter().WinExec("cmd.exe /c echo started> \"" + marker.string() + "\"",
                                            SW_SHOW));
  bool seen = false;
  // The command runs on its own after WinExec returns, so its file is awaited for up to 200 x 50
  // ms, ten seconds. The size counts too: the redirection creates the file before echo has written
  // to it.
  for (int i = 0; i < 200 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = std::filesystem::exists(marker) && std::filesystem::file_size(marker) > 0;
  }
  EXPECT_TRUE(seen);
  // With an error code, a marker that cannot be deleted neither throws nor fails the test.
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
  EXPECT_FALSE(Win32ProcessStarter().WinExec("Z:\\nonexistent\\nothing.exe /x", SW_SHOW));
  EXPECT_FALSE(Win32ProcessStarter().WinExec("", SW_SHOW));
}

TEST(Win32Locale, ReadsDatesAndTimesAsTheSystemDoes) {
  const Locale& locale = UserLocale();
  const auto date = locale.StrToDate(" 2026-12-24 ");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->Year, 2026);
  EXPECT_EQ(date->Month, 12);
  EXPECT_EQ(date->Day, 24);
  EXPECT_EQ(date->Hour, 0);
  const auto time = locale.StrToTime("13:05:07");
  ASSERT_TRUE(time);
  // A time without a date falls on 30 December 1899, day zero of OLE dates.
  EXPECT_EQ(time->Year, 1899);
  EXPECT_EQ(time->Month, 12);
  EXPECT_EQ(time->Day, 30);
  EXPECT_EQ(time->Hour, 13);
  EXPECT_EQ(time->Minute, 5);
  EXPECT_EQ(time->Second, 7);
  // Before day zero an OLE date is negative, yet its fraction still counts forward from midnight.
  // Taken as an ordinary negative number, 06:30 would come out as 17:30.
  const auto both = locale.StrToDateTime("1850-03-01 06:30:00");  // before the epoch of the form
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Year, 1850);
  EXPECT_EQ(both->Day, 1);
  EXPECT_EQ(both->Hour, 6);
  EXPECT_EQ(both->Minute, 30);
  EXPECT_FALSE(locale.StrToDateTime("no date at all"));
  EXPECT_FALSE(locale.StrToDate(""));
  EXPECT_FALSE(locale.TimeAMString().empty());
  // The separator follows the user's regional settings, so either form passes.
  const char separator = locale.DecimalSeparator();
  EXPECT_TRUE(separator == '.' || separator == ',');
  EXPECT_EQ(&locale.TextCollation(), &UserCollation());
  EXPECT_GE(Win32Services(IdleTimers()).Clock.LocalNow().Year, 2023);
}

TEST(Win32Services, CarriesTheSystemsBackends) {
  const Services services = Win32Services(IdleTimers());
  EXPECT_EQ(&services.Files, &Win32FileSystem());
  EXPECT_EQ(&services.Messages, &Win32WindowMessages());
  EXPECT_EQ(&services.Events, &Win32NamedEvents());
  EXPECT_EQ(&services.Processes, &Win32ProcessStarter());
  EXPECT_EQ(&services.Collation, &UserCollation());
  EXPECT_EQ(&services.Modules, &SystemModuleLoader());
  EXPECT_EQ(&services.Timers, &IdleTimers());
  EXPECT_EQ(&services.Locale, &UserLocale());
  // The bounds are milliseconds since 1970; a clock counting seconds would give about 1.7 billion
  // and miss the lower one.
  const int64_t now = services.Clock.UtcMilliseconds();
  EXPECT_GT(now, 1700000000000LL);  // after November 2023
  EXPECT_LT(now, 4102444800000LL);  // before 2100
}

}  // namespace
}  // namespace platform
