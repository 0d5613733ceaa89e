// Locale collation: linguistic order, the case-blind mode, locale choice and broken input.
#include "platform/Collation.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#endif

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

int Sign(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

struct Case {
  const char* locale;
  const char* a;
  const char* b;
  bool ignoreCase;
  int expected;
};

TEST(CollationTest, OrdersLikeTheLocale) {
  const Case cases[] = {
      {"en_US", "apple", "Banana", false, -1},  // linguistic, not byte order ('B' < 'a' in bytes)
      {"en_US", "a", "A", false, -1},           // lower case first at tertiary strength
      {"en_US", "abc", "ABC", true, 0},
      {"en_US", "ÉCOLE", "école", true, 0},     // case of accented letters too
      {"en_US", "resume", "résumé", true, -1},  // accents still count
      {"en_US", "", "a", false, -1},
      {"en_US", "same", "same", false, 0},
      {"tr", "ı", "i", false, -1},           // Turkish dotless i sorts before i
      {"sv", "z", "ö", false, -1},           // Swedish: ö after z
      {"de", "z", "ö", false, 1},            // German: ö with o
      {"zh_CN", "北京", "上海", false, -1},  // pinyin: bei < shang
      {"zh_CN", "阿", "不", false, -1},      // a < bu
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // Wine's sort tables have no Turkish order: its dotless i sorts after i.
    if (RunningUnderWine() && std::string(c.locale) == "tr") continue;
#endif
    auto coll = MakeCollation(c.locale);
    EXPECT_EQ(Sign(coll->Compare(c.a, c.b, c.ignoreCase)), c.expected)
        << c.locale << ": '" << c.a << "' vs '" << c.b << "' ignoreCase=" << c.ignoreCase;
    EXPECT_EQ(Sign(coll->Compare(c.b, c.a, c.ignoreCase)), -c.expected) << "antisymmetry";
  }
}

TEST(CollationTest, IllFormedUtf8IsOrderedByBytesAndNeverEqualToOtherText) {
  auto coll = MakeCollation("en_US");
  const std::string broken1 = "ab\xff", broken2 = "ab\xfe", truncated = "ab\xe4\xb8";
  EXPECT_NE(coll->Compare(broken1, broken2, false), 0);
  EXPECT_NE(coll->Compare(broken1, broken2, true), 0);
  EXPECT_EQ(Sign(coll->Compare(broken1, broken2, true)),
            -Sign(coll->Compare(broken2, broken1, true)));
  EXPECT_NE(coll->Compare(truncated, broken1, true), 0);
  EXPECT_EQ(coll->Compare(broken1, broken1, true), 0);
  // Embedded NULs are part of the text, not its end.
  EXPECT_NE(coll->Compare(std::string("a\0b", 3), std::string("a\0c", 3), false), 0);
}

TEST(CollationTest, LocaleNamesInPosixFormAndUnknownNamesWork) {
  for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8@euro", "C", "POSIX", "", "xx_NOWHERE"}) {
    auto coll = MakeCollation(name);
    EXPECT_LT(coll->Compare("a", "b", false), 0) << name;
    EXPECT_EQ(coll->Compare("Hello", "hELLO", true), 0) << name;
  }
  EXPECT_GT(MakeCollation("sv_SE.UTF-8")->Compare("ö", "z", false), 0);
}

#ifndef _WIN32
TEST(CollationTest, UserCollationFollowsTheEnvironmentAndIsShared) {
  // Runs in its own process (ctest runs each case separately), so setting the variable first
  // decides the locale the process-wide collation is built for.
  setenv("LC_ALL", "sv_SE.UTF-8", 1);
  const Collation& user = UserCollation();
  EXPECT_EQ(&user, &UserCollation());
  EXPECT_GT(user.Compare("ö", "z", false), 0);

  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (user.Compare("Äpfel", "äpfel", true) != 0 || user.Compare("b", "a", false) <= 0)
          ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}
#endif

}  // namespace
}  // namespace platform
