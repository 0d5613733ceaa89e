// The page model file: what is written reads back as it was, also texts with the characters the
// format escapes, and a file that is not a page model is refused with the line it fails on.
#include <gtest/gtest.h>

#include <string>

#include "PageModel.h"

namespace pagemodel {
namespace {

TEST(PageModel, ReadsBackWhatItWritesWhateverTheTexts) {
  TPageModel model;
  model.Location = "http://host/dir/p.php?a=100%25&b=\t\n%";
  model.Entries = {{TEntryKind::kElement, "html", ""},
                   {TEntryKind::kObject, "object", ""},
                   {TEntryKind::kOtherControl, "object", ""},
                   {TEntryKind::kFlash, "object", "movies/a b.swf?x=1%2\r\n\x7f\xe4\xb8\xad"},
                   {TEntryKind::kFlash, "object", ""},
                   {TEntryKind::kFlash, "object", " leading blank"}};
  const std::string text = WritePageModel(model);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(ReadPageModel(text), model);
  // Lines may end in CR LF, as a file that went through a Windows editor does.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadPageModel(crlf), model);
}

TEST(PageModel, RefusesWhatIsNoPageModel) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "page model line 1: not a page model"},
      {"<html>\n", "page model line 1: not a page model"},
      {"moviro-page-model 1\n", "page model line 1: no location"},
      {"moviro-page-model 1\nlocation a\nembed embed\n", "page model line 3: unknown entry"},
      {"moviro-page-model 1\nlocation a\nelement\n", "page model line 3: no tag"},
      {"moviro-page-model 1\nlocation a\nobject my object\n",
       "page model line 3: a tag with a blank"},
      {"moviro-page-model 1\nlocation a%4\n", "page model line 2: bad escape"},
      {"moviro-page-model 1\nlocation a\nflash object %zz\n", "page model line 3: bad escape"},
  };
  for (const auto& c : cases) {
    try {
      ReadPageModel(c.Text);
      ADD_FAILURE() << "read: " << c.Text;
    } catch (const EPageModelError& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Text;
    }
  }
}

}  // namespace
}  // namespace pagemodel
