// Locale services: the fixed-locale double and the ICU backend under a chosen
// user locale.
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/doubles/FixedLocale.h"

namespace platform {
namespace {

TEST(FixedLocaleTest, AnswersAsSet) {
  FixedLocale locale;
  EXPECT_EQ(locale.DecimalSeparator(), '.');
  EXPECT_FALSE(locale.MultiByte());
  EXPECT_EQ(locale.TrailBytes(0xB0), 0);
  locale.SetCharSet(FixedLocale::CharSet::kDoubleByte);
  // In the double-byte set 0xB0 leads a pair, so one byte follows, while 0x80 counts as a
  // character of its own.
  EXPECT_EQ(locale.TrailBytes(0xB0), 1);
  EXPECT_EQ(locale.TrailBytes(0x80), 0);
  locale.SetCharSet(FixedLocale::CharSet::kUtf8);
  // In UTF-8 0xF0 opens a four-byte sequence, leaving 3 to follow. 0xB0 is itself a continuation
  // byte and leads nothing.
  EXPECT_EQ(locale.TrailBytes(0xF0), 3);
  EXPECT_EQ(locale.TrailBytes(0xB0), 0);
  const auto d = locale.StrToDateTime("2000-01-02 03:04:05");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Day, 2);
  // Packs the time into one number: 3 * 10000 + 4 * 100 + 5 = 30405.
  EXPECT_EQ(d->Hour * 10000 + d->Minute * 100 + d->Second, 30405);
  EXPECT_FALSE(locale.StrToDate("01/02/2000").has_value());
  // A time without a date falls on 30 December 1899, day zero of the date type.
  EXPECT_EQ(locale.StrToTime("10:30")->Year, 1899);
  // The last argument ignores case. Without it "B" sorts before "a", as in byte order.
  EXPECT_LT(locale.TextCollation().Compare("B", "a", false), 0);
  EXPECT_EQ(locale.TextCollation().Compare("ab", "AB", true), 0);
}

// UserLocale() is built once per process, so this is the only test that asks for it.
TEST(IcuLocaleTest, FollowsTheUserLocale) {
  // Has to precede the first UserLocale() call; a later change would not reach the locale already
  // built.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const Locale& locale = UserLocale();
  EXPECT_EQ(locale.DecimalSeparator(), ',');
  EXPECT_FALSE(locale.TimeAMString().empty());
  EXPECT_FALSE(locale.TimePMString().empty());
  EXPECT_EQ(locale.TwoDigitYearCenturyWindow(), 50);
  const auto date = locale.StrToDate("31.12.1999");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->Year * 10000 + date->Month * 100 + date->Day, 19991231);
  EXPECT_EQ(date->Hour + date->Minute + date->Second, 0);
  const auto time = locale.StrToTime("13:30:15");
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(time->Hour * 10000 + time->Minute * 100 + time->Second, 133015);
  EXPECT_EQ(time->Year * 10000 + time->Month * 100 + time->Day, 18991230);
  const auto both = locale.StrToDateTime("31.12.1999, 13:30:15");
  ASSERT_TRUE(both.has_value());
  // Day 31 and hour 13 give 31 * 100 + 13 = 3113, so both halves of the text were read.
  EXPECT_EQ(both->Day * 100 + both->Hour, 3113);
  EXPECT_FALSE(locale.StrToDate("kein Datum").has_value());
  // A valid date followed by other words is refused as a whole, not read up to the blank.
  EXPECT_FALSE(locale.StrToDate("31.12.1999 und mehr").has_value());
  EXPECT_TRUE(locale.MultiByte());
  EXPECT_EQ(locale.TrailBytes(0xE4), 2);
  EXPECT_EQ(locale.TrailBytes('a'), 0);
  // the local clock
  EXPECT_EQ(locale.Now().Year, LocalNow().Year);
}

}  // namespace
}  // namespace platform
