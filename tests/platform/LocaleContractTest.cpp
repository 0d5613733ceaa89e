// The user locale's contract, run against the system's backend (ICU on POSIX, the system's
// locale services on Windows) under a German user locale, which the test's environment sets
// on both systems: numbers, date and time texts, texts that are no dates, the character set
// and the collation.
#include <gtest/gtest.h>

#include "platform/Collation.h"
#include "platform/Locale.h"

namespace platform {
namespace {

TEST(LocaleContract, FollowsTheGermanUserLocale) {
  const Locale& locale = UserLocale();
  EXPECT_EQ(locale.DecimalSeparator(), ',');
  EXPECT_FALSE(locale.TimeAMString().empty());
  EXPECT_FALSE(locale.TimePMString().empty());
  EXPECT_EQ(locale.TwoDigitYearCenturyWindow(), 50);

  const auto date = locale.StrToDate(" 31.12.1999 ");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->Year * 10000 + date->Month * 100 + date->Day, 19991231);
  EXPECT_EQ(date->Hour + date->Minute + date->Second, 0);
  const auto time = locale.StrToTime("13:30:15");
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(time->Hour * 10000 + time->Minute * 100 + time->Second, 133015);
  EXPECT_EQ(time->Year * 10000 + time->Month * 100 + time->Day, 18991230);
  const auto alone = locale.StrToDateTime("31.12.1999");
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->Day * 100 + alone->Hour, 3100);
  for (const char* text : {"kein Datum", "", "   ", "31.12.1999 und mehr"}) {
    EXPECT_FALSE(locale.StrToDate(text).has_value()) << text;
    EXPECT_FALSE(locale.StrToDateTime(text).has_value()) << text;
  }

  // Texts are UTF-8 on both systems.
  EXPECT_TRUE(locale.MultiByte());
  EXPECT_FALSE(locale.Japanese());
  EXPECT_EQ(locale.TrailBytes(0xE4), 2);
  EXPECT_EQ(locale.TrailBytes(0xF0), 3);
  EXPECT_EQ(locale.TrailBytes('a'), 0);
  EXPECT_EQ(&locale.TextCollation(), &UserCollation());
  EXPECT_LT(locale.TextCollation().Compare("apfel", "Birne", false), 0);
}

}  // namespace
}  // namespace platform
