// Address helpers: last-character position, site root, file name and movie resolution.
#include "scan/UrlHelper.h"

#include <gtest/gtest.h>

namespace scan {
namespace {

// Checks the text helpers behind movie addresses, from finding a character up to resolving a movie
// against its page. The first three tests pin down the small helpers with their edge cases, and
// the table at the end covers the complete resolution.
TEST(UrlHelperTest, LastCharPos) {
  // Positions count from 1, so the second slash of a/b/c is at 4, and 0 stands for no match.
  EXPECT_EQ(LastCharPos('/', "a/b/c"), 4);
  EXPECT_EQ(LastCharPos('/', "/"), 0);  // shorter than 2
  EXPECT_EQ(LastCharPos('/', ""), 0);
  EXPECT_EQ(LastCharPos('/', "abc"), 0);
  EXPECT_EQ(LastCharPos('/', "a/"), 2);
  EXPECT_EQ(LastCharPos('/', "/a"), 1);
}

TEST(UrlHelperTest, SiteRoot) {
  EXPECT_EQ(SiteRoot("http://host/dir/page.html"), "http://host/");
  EXPECT_EQ(SiteRoot("http://host"), "http://host/");
  EXPECT_EQ(SiteRoot("host/x"), "http://host/");
  // Without the lower-case prefix the whole text is taken as starting with the host, which then
  // ends at the first slash and leaves HTTP: as its name.
  EXPECT_EQ(SiteRoot("HTTP://host/x"), "http://HTTP:/");  // the prefix test is case-sensitive
  EXPECT_EQ(SiteRoot(""), "http:///");
}

TEST(UrlHelperTest, GetFileName) {
  EXPECT_EQ(TUrlHelper::GetFileName("http://host/dir/a.swf"), "a.swf");
  EXPECT_EQ(TUrlHelper::GetFileName("a.swf"), "a.swf");
  EXPECT_EQ(TUrlHelper::GetFileName("http://host/dir/"), "");
  // A lone slash comes back whole, in line with LastCharPos answering 0 for a single character.
  EXPECT_EQ(TUrlHelper::GetFileName("/"), "/");
  EXPECT_EQ(TUrlHelper::GetFileName("http://h/文件.swf"), "文件.swf");
}

// One resolution: the address of the page, the movie as written in it, and the result.
struct ResolveCase {
  const char* page;
  const char* movie;
  const char* expected;
};

TEST(UrlHelperTest, ResolveMovieUrl) {
  const char* page = "http://host/dir/page.html";
  const ResolveCase cases[] = {
      {page, "a.swf", "http://host/dir/a.swf"},
      {page, "sub/a.swf?x=1&y=2", "http://host/dir/sub/a.swf"},
      {page, "/m/a.swf", "http://host/m/a.swf"},
      {page, "HTTP://Other/A.swf", "HTTP://Other/A.swf"},
      {page, "", "http://host/dir/"},
      {page, "?only=query", "http://host/dir/"},
      {page, "a.swf#intro", "http://host/dir/a.swf#intro"},
      {page, "../up.swf", "http://host/dir/../up.swf"},
      // Other schemes, protocol-relative references and blanks around the reference.
      {page, "https://other/a.swf", "https://other/a.swf"},
      {page, " http://other/a.swf\n", "http://other/a.swf"},
      {page, "//cdn/a.swf?v=2", "http://cdn/a.swf"},
      {"https://secure/x/p.html", "//cdn/a.swf", "https://cdn/a.swf"},
      {"https://secure/x/p.html", "/a.swf", "https://secure/a.swf"},
      {"https://secure/x/p.html", "a.swf", "https://secure/x/a.swf"},
      // The page's query and fragment are not part of its folder.
      {"http://host/dir/p.php?a=b/c", "a.swf", "http://host/dir/a.swf"},
      {"http://host/dir/p.html#x/y", "a.swf", "http://host/dir/a.swf"},
      // Pages without a folder.
      {"about:blank", "a.swf", "a.swf"},
      {"http://host", "/a.swf", "http://host/a.swf"},
      {"http://host", "a.swf", "http://host/a.swf"},
      {"http://host?q=1/2", "a.swf", "http://host/a.swf"},
      // Local pages.
      {"file:///home/u/page.html", "a.swf", "file:///home/u/a.swf"},
      {"file:///home/u/page.html", "/m/a.swf", "file:///m/a.swf"},
  };
  for (const ResolveCase& c : cases) {
    EXPECT_EQ(ResolveMovieUrl(c.page, c.movie), c.expected)
        << "page '" << c.page << "', movie '" << c.movie << "'";
  }
}

}  // namespace
}  // namespace scan
