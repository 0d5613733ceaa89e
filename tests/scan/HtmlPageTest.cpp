// The HTML page binding: which object elements are Flash players, where their movie comes
// from, the element collection, and pages that are hostile to the parser.
#include "scan/HtmlPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scan/ScanDocument.h"

namespace scan {
namespace {

// Feeds HTML to the page binding and checks which movies a scan lists, under which addresses. Scan
// runs ScanDocument over a parsed page with a new list, and ScanText first parses a string as if
// it had been loaded from kPage. The table test goes through these helpers, while the model test
// walks from the element collection to the player by hand. The last test uses extreme nesting,
// attribute counts and random bytes, where finishing normally matters more than the movies found.
constexpr const char* kPage = "http://host/dir/page.html";
constexpr const char* kFlashId = "clsid:D27CDB6E-AE6D-11CF-96B8-444553540000";

// The list starts empty on each call, so the result holds just this page's movies in document
// order. The scan drops repeats, so a movie used twice on a page shows up once here.
std::vector<std::string> Scan(const std::shared_ptr<THtmlPage>& page) {
  auto collation = platform::MakeCollation("en_US");
  TFlashUrls list(*collation);
  ScanDocument(*page, list);
  return list.Items();
}

std::vector<std::string> ScanText(const std::string& html) {
  return Scan(THtmlPage::FromText(html, kPage));
}

// An empty expected list means the markup must yield no movie at all; the label is printed when a
// row fails.
struct MovieCase {
  const char* what;
  std::string html;
  std::vector<std::string> expected;
};

// The rows fix an order of precedence: a direct movie param, then a src param, then the data
// attribute. With none of them the movie is empty text, which resolves to the page's folder
// instead of being skipped.
TEST(HtmlPageTest, FindsTheMoviesAFlashPlayerWouldLoad) {
  // Only the start tag, so each row adds its own params and end tag.
  const std::string flash = std::string("<object classid='") + kFlashId + "'>";
  const MovieCase cases[] = {
      {"classid and movie param",
       flash + "<param name=movie value=a.swf></object>",
       {"http://host/dir/a.swf"}},
      {"classid trimmed, any case",
       "<object classid=' clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\n'>"
       "<param name=movie value=a.swf></object>",
       {"http://host/dir/a.swf"}},
      {"type and data",
       "<object type='application/x-shockwave-flash' data='/b.swf'></object>",
       {"http://host/b.swf"}},
      {"type trimmed, any case",
       "<object type='  APPLICATION/x-Shockwave-Flash ' data='b.swf'></object>",
       {"http://host/dir/b.swf"}},
      {"movie param wins over an earlier src param and data",
       flash + "<param name=src value=s.swf><param name=' Movie ' value=m.swf></object>",
       {"http://host/dir/m.swf"}},
      {"src param wins over data",
       "<object type=application/x-shockwave-flash data=d.swf><param name=SRC value=s.swf>"
       "</object>",
       {"http://host/dir/s.swf"}},
      {"first movie param counts",
       flash + "<param name=movie value=1.swf>"
               "<param name=movie value=2.swf></object>",
       {"http://host/dir/1.swf"}},
      {"param that is not a direct child is ignored",
       "<object type=application/x-shockwave-flash data=d.swf><span>"
       "<param name=movie value=deep.swf></span></object>",
       {"http://host/dir/d.swf"}},
      {"no movie at all resolves to the folder", flash + "</object>", {"http://host/dir/"}},
      {"entities decoded",
       flash + "<param name=movie value='x&amp;y&#46;swf'></object>",
       {"http://host/dir/x&y.swf"}},
      {"non-ASCII movie name",
       flash + "<param name=movie value='动画.swf'></object>",
       {"http://host/dir/动画.swf"}},
      {"inside noscript",
       "<noscript><object type=application/x-shockwave-flash data=n.swf></object></noscript>",
       {"http://host/dir/n.swf"}},
      {"inside noscript in the head",
       "<head><noscript><object type=application/x-shockwave-flash data=h.swf></object>"
       "</noscript></head>",
       {"http://host/dir/h.swf"}},
      {"nested fallback objects",
       flash + "<param name=movie value=outer.swf>"
               "<object type=application/x-shockwave-flash "
               "data=inner.swf></object></object>",
       {"http://host/dir/outer.swf", "http://host/dir/inner.swf"}},
      {"embed never counts", "<embed src=e.swf type=application/x-shockwave-flash>", {}},
      {"other control",
       "<object classid='clsid:6BF52A52-394A-11D3-B153-00C04F79FAA6'>"
       "<param name=movie value=x.swf></object>",
       {}},
      {"no control", "<object data=x.swf><param name=movie value=x.swf></object>", {}},
      {"object in svg is not an HTML object",
       "<svg><object type=application/x-shockwave-flash data=s.swf></object></svg>",
       {}},
      {"movie in a script is text",
       "<script>'<object type=application/x-shockwave-flash "
       "data=s.swf></object>'</script>",
       {}},
  };
  // Whole lists are compared, so an extra movie or a changed order fails just like a missing one.
  for (const MovieCase& c : cases) EXPECT_EQ(ScanText(c.html), c.expected) << c.what;
}

TEST(HtmlPageTest, TheExamplePageListsEachMovieOnce) {
  FILE* f = std::fopen(SCAN_TEST_DATA "/movies.html", "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  // Appends exactly the n bytes read, so a short last block adds nothing stale from the buffer; a
  // count of 0 ends the loop.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(Scan(THtmlPage::FromBytes(bytes, "http://example.com/site/index.html")),
            (std::vector<std::string>{
                "http://example.com/site/movies/intro.swf", "http://example.com/flash/banner.swf",
                "http://cdn.example.com/games/puzzle.swf", "http://example.com/site/clock.swf"}));
}

TEST(HtmlPageTest, ModelAnswersLikeTheBrowser) {
  auto page = THtmlPage::FromText(
      "<p>text<object type=application/x-shockwave-flash>"
      "<param name=movie value='  spaced.swf '></object>"
      "<object classid=other></object><object></object><my-tag></my-tag>",
      "http://host/x");
  // The parser supplies html, head and body although the markup has none, and text gets no entry.
  // That puts p at index 3, the Flash object at 4, its param at 5, the object with another classid
  // at 6 and the bare object at 7.
  const auto all = page->All();
  std::vector<std::string> tags;
  for (int32_t i = 0; i < all->Length(); ++i) tags.push_back(page->TagName(i));
  EXPECT_EQ(tags, (std::vector<std::string>{"html", "head", "body", "p", "object", "param",
                                            "object", "object", "my-tag"}));
  EXPECT_EQ(page->GetDocument()->Location(), "http://host/x");

  const auto flash = all->Item(4)->AsElement()->AsObjectElement();
  ASSERT_NE(flash, nullptr);
  // The model hands out the attribute value untouched. Blanks are trimmed later, when the address
  // is resolved.
  EXPECT_EQ(flash->Object()->AsFlashPlayer()->Movie(), "  spaced.swf ");  // as written
  const auto other = all->Item(6)->AsElement()->AsObjectElement()->Object();
  // Three different negatives follow: an unknown classid still gives a control, but no Flash
  // player; an object with neither classid nor type has no control; a p element is no object
  // element at all.
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->AsFlashPlayer(), nullptr);
  EXPECT_EQ(all->Item(7)->AsElement()->AsObjectElement()->Object(), nullptr);
  EXPECT_EQ(all->Item(3)->AsElement()->AsObjectElement(), nullptr);
  // An index one past the end or below zero gives null, not an error.
  EXPECT_EQ(all->Item(all->Length()), nullptr);
  EXPECT_EQ(all->Item(-1), nullptr);

  // What the model hands out keeps the page alive.
  std::shared_ptr<const TFlashPlayer> player = flash->Object()->AsFlashPlayer();
  // A weak pointer does not own the page. Once the test's own pointer is reset, only what the
  // model handed out can still be holding it.
  std::weak_ptr<THtmlPage> weak = page;
  page.reset();
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(player->Movie(), "  spaced.swf ");
}

TEST(HtmlPageTest, HostilePagesGiveAResult) {
  const std::string flash = "<object type=application/x-shockwave-flash data=deep.swf></object>";
  // One row of the nesting table; level is the markup repeated to build the depth and may contain
  // several tags.
  struct Nesting {
    const char* level;
    bool movieFound;  // the movie below the 100,000 levels is still listed
  };
  const Nesting nestings[] = {
      {"<div>", true},
      {"<b><i><table><tr><td>", true},
      {"<rt>", true},
      {"<optgroup>", true},
      {"<span><p>", true},
      {"<li><dt>", true},
      {"<html><svg><title>", false},          // the movie ends up inside svg
      {"<select><iframe><template>", false},  // raw-text tags ignored in a select
      {"<iframe><div>", false},               // unclosed raw text: the rest is text
      {"<li><object>", false},                // objects themselves nest past the bound
      {"<object type=application/x-shockwave-flash>", false},
  };
  for (const Nesting& n : nestings) {
    std::string html;
    // A row such as <b><i><table><tr><td> adds five start tags per round, 500,000 in all, and none
    // of them is ever closed.
    for (int i = 0; i < 100000; ++i) html += n.level;
    const std::vector<std::string> movies = ScanText(html + flash);
    const bool found =
        std::find(movies.begin(), movies.end(), "http://host/dir/deep.swf") != movies.end();
    // Rows marked false only have to return from the scan; whether the movie turns up there is not
    // checked.
    if (n.movieFound) {
      EXPECT_TRUE(found) << n.level;
    }
  }

  std::string manyAttributes = "<object";
  // The names a0 to a99999 all differ, so none can be dropped as a repeat. The type and data
  // attributes come last, and the test asks only that no exception escapes, not that the movie is
  // found.
  for (int i = 0; i < 100000; ++i) manyAttributes += " a" + std::to_string(i) + "=1";
  manyAttributes += " type=application/x-shockwave-flash data=late.swf></object>";
  EXPECT_NO_THROW(ScanText(manyAttributes));

  std::string garbage;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on every
  // run, so a failure can be repeated. Each byte is taken from the top eight bits of x.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245 + 12345;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  EXPECT_NO_THROW(Scan(THtmlPage::FromBytes(garbage, kPage)));
  // The count must be given explicitly here, because a plain literal would end at its first zero
  // byte.
  EXPECT_TRUE(Scan(THtmlPage::FromBytes(std::string(1000, '\0'), kPage)).empty());
  EXPECT_TRUE(ScanText("").empty());
  EXPECT_TRUE(ScanText("just text, no markup <<<>>> </ <!").empty());
}

}  // namespace
}  // namespace scan
