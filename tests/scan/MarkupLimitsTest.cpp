// Bounding hostile markup: what is cut beyond the depth and attribute bounds, and what is
// never counted (raw text, comments, void and self-closing elements).
#include "scan/MarkupLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace scan {
namespace {

// Checks how LimitMarkup shortens markup that nests too deeply or carries too many attributes. It
// returns true and writes the cut text to its output argument, or returns false and leaves that
// argument alone. The table covers both outcomes under small bounds, and the second test feeds it
// markup that breaks off in the middle.
struct Case {
  const char* what;
  std::string html;
  const char* expected;  // nullptr: within bounds, left as it is
};

TEST(MarkupLimitsTest, CutsOnlyWhatLiesBeyondTheBounds) {
  // Three levels and two attributes per tag. A fourth nested span loses its tags but keeps its
  // text, and in <p a=1 b='2 >' c="3" d> only a and b survive. Objects pass the depth bound among
  // other elements, yet a fourth object inside three others is cut.
  const TMarkupLimits limits{3, 2};
  const Case cases[] = {
      {"within bounds", "<div><div><div>x</div></div></div>", nullptr},
      {"too deep", "<div><div><div><span a=1>x<b>y</b></span></div></div></div>",
       "<div><div><div>xy</div></div></div>"},
      {"end tag in other case", "<a><a><a><I>x</i>", "<a><a><a>x"},
      {"objects are kept past the depth bound",
       "<div><div><div><object data=m.swf><param name=movie value=m.swf></object>", nullptr},
      {"objects nesting too deep",
       "<object><object><object><object data=x>a</object>b</object></object></object>",
       "<object><object><object>ab</object></object></object>"},
      {"void, auto-closed and foreign self-closing elements do not nest",
       "<br><br><br><br><p><p><p><p><li><li><li><li><svg><g/><g/><g/></svg>", nullptr},
      {"raw text and comments hold no tags",
       "<script><div><div><div><div></script><!-- <div><div><div><div> -->"
       "<textarea><b><b><b><b></textarea><style></style ><i><i><i></i></i></i>",
       nullptr},
      {"attributes beyond the bound", "<p a=1 b='2 >' c=\"3\" d>x", "<p a=1 b='2 >'  >x"},
      {"unquoted and valueless attributes", "<p a b = c d=e f>", "<p a b = c  >"},
      {"stray end tags are left alone", "</div></div></div></div><div>x", nullptr},
  };
  for (const Case& c : cases) {
    // A marker value, so a write to the output shows up even when the call reports no change.
    std::string out = "untouched";
    const bool changed = LimitMarkup(c.html, limits, out);
    if (c.expected == nullptr) {
      EXPECT_FALSE(changed) << c.what << ": got '" << out << "'";
      EXPECT_EQ(out, "untouched") << c.what;
    } else {
      EXPECT_TRUE(changed) << c.what;
      EXPECT_EQ(out, c.expected) << c.what;
    }
  }
}

TEST(MarkupLimitsTest, UnfinishedMarkupAtTheEndIsSafe) {
  // With bounds of one, the second div and the attribute b already lie beyond them, so cutting
  // also meets the end of the input.
  const TMarkupLimits limits{1, 1};
  for (const char* html : {"<", "<d", "<div a='", "<div a=1 b", "</", "</div", "<!--", "<!",
                           "<script>", "<script></scr", "<div><div", "<?x"}) {
    std::string out;
    EXPECT_NO_FATAL_FAILURE(LimitMarkup(html, limits, out)) << html;
  }
}

}  // namespace
}  // namespace scan
