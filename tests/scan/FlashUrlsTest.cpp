// The movie list: order, duplicates on Add, case-blind membership in the locale's manner.
#include "scan/FlashUrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scan {
namespace {

// Pins down the movie list as an ordered sequence that keeps repeated entries, while its
// membership test ignores letter case and nothing else. Each test makes a collation for one locale
// and builds the list from it, so the locale decides which letters form a pair. The collation is
// declared before the list and therefore outlives it.
TEST(FlashUrlsTest, KeepsOrderAndDuplicatesAndFindsEntriesWithoutRegardToCase) {
  auto collation = platform::MakeCollation("en_US");
  TFlashUrls list(*collation);
  list.Add("http://b/Z.swf");
  list.Add("http://a/y.swf");
  list.Add("http://b/Z.swf");
  EXPECT_EQ(list.Items(),
            (std::vector<std::string>{"http://b/Z.swf", "http://a/y.swf", "http://b/Z.swf"}));
  EXPECT_TRUE(list.Contains("HTTP://B/z.SWF"));
  EXPECT_TRUE(list.Contains("http://A/Y.swf"));
  EXPECT_FALSE(list.Contains("http://a/y.swf2"));
  // Asked before the entry exists, so the hit further down can only come from adding it.
  EXPECT_TRUE(list.Contains("http://b/Ä.swf") == false);
  list.Add("http://b/Ä.swf");
  EXPECT_TRUE(list.Contains("http://B/ä.swf"));
  EXPECT_FALSE(list.Contains("http://b/a.swf"));  // accents still count

  // Taken while the list holds four entries, the repeated one included. Clearing the original must
  // not empty the copy or break its lookups.
  TFlashUrls copy = list;
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(list.Contains("http://a/y.swf"));
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_TRUE(copy.Contains("http://a/Y.swf"));
}

// Only letter case is ignored: texts a case-blind collation also calls equal are distinct
// movies.
TEST(FlashUrlsTest, OnlyLetterCaseMakesTwoAddressesTheSame) {
  auto collation = platform::MakeCollation("ja_JP");
  TFlashUrls list(*collation);
  list.Add("http://h/Movie.swf");
  list.Add("http://h/\xE3\x81\x82.swf");  // hiragana a
  EXPECT_TRUE(list.Contains("http://h/MOVIE.swf"));
  // These differ from the two entries by width, kana or an invisible character, not by case.
  const char* distinct[] = {
      "http://h/\xEF\xBC\xADovie.swf",   // full-width M
      "http://h/\xE3\x82\xA2.swf",       // katakana a
      "http://h/Mo\xE2\x80\x8Bvie.swf",  // zero-width space
      "http://h/Mo\xC2\xADvie.swf",      // soft hyphen
  };
  for (const char* url : distinct) EXPECT_FALSE(list.Contains(url)) << url;
}

TEST(FlashUrlsTest, TurkishLocaleFoldsDottedAndDotlessISeparately) {
  auto collation = platform::MakeCollation("tr");
  TFlashUrls list(*collation);
  list.Add("http://h/İ.swf");
  EXPECT_TRUE(list.Contains("http://h/i.swf"));
  EXPECT_FALSE(list.Contains("http://h/ı.swf"));
}

TEST(FlashUrlsTest, ManyEntriesStayFindable) {
  auto collation = platform::MakeCollation("en_US");
  TFlashUrls list(*collation);
  for (int i = 0; i < 5000; ++i) list.Add("http://h/movie" + std::to_string(i) + ".swf");
  // Probes 0, 499 and so on up to 4990, eleven entries spread over the list.
  for (int i = 0; i < 5000; i += 499)
    EXPECT_TRUE(list.Contains("HTTP://H/MOVIE" + std::to_string(i) + ".SWF")) << i;
  EXPECT_FALSE(list.Contains("http://h/movie5000.swf"));
}

}  // namespace
}  // namespace scan
