// Page decoding: byte-order marks, declarations, the undeclared fall-backs, broken bytes.
#include "scan/Charset.h"

#include <gtest/gtest.h>

#include <string>

namespace scan {
namespace {

// Feeds page bytes to charset detection and decoding, using a table of cases and a list of damaged
// inputs. Each case gives the raw bytes, the charset name that must be detected and a piece of
// UTF-8 text that must occur in the decoded page. The cases cover the order of precedence: a
// byte-order mark first, then a declaration in the page's opening bytes, then UTF-8 if the bytes
// are valid, otherwise windows-1252.
struct Case {
  const char* what;
  std::string bytes;
  const char* charset;
  std::string text;  // expected UTF-8 (a substring of the decoded page)
};

TEST(CharsetTest, DecodesFromTheDeclaredOrDetectedCharset) {
  // The length is given because the text holds zero bytes; built from the bare literal, the string
  // would end at the first one.
  const std::string utf16le("\xFF\xFE<\0p\0>\0\xE9\0\x2D\x4E", 12);  // "<p>é中"
  const std::string utf16be("\xFE\xFF\0<\0p\0>\0\xE9\x4E\x2D", 12);
  // Some literals are split because a hex escape swallows every hex digit after it: "\xFF"
  // directly followed by "b" would be read as one longer escape.
  const Case cases[] = {
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<p>\xC3\xA9</p>", "UTF-8", "<p>é</p>"},
      {"UTF-16LE byte-order mark", utf16le, "UTF-16LE", "<p>é中"},
      {"UTF-16BE byte-order mark", utf16be, "UTF-16BE", "<p>é中"},
      {"byte-order mark beats the declaration", "\xEF\xBB\xBF<meta charset=gbk><p>\xC3\xA9",
       "UTF-8", "<p>é"},
      {"meta charset", "<meta charset=\"gb2312\"><p>\xD6\xD0\xCE\xC4", "GBK", "<p>中文"},
      {"meta charset, any case, unquoted", "<META CHARSET=GBK><p>\xD6\xD0", "GBK", "<p>中"},
      {"http-equiv content type",
       "<meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>\x93q\x94",
       "windows-1252", "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"content attribute before http-equiv",
       "<meta content=\"text/html;charset = 'Shift_JIS'\" http-equiv=content-type>\x82\xA0",
       "shift_jis", "\xE3\x81\x82"},
      {"content without http-equiv is no declaration",
       "<meta content='text/html; charset=gbk'>\xC3\xA9", "UTF-8", "\xC3\xA9"},
      {"latin1 label means windows-1252", "<meta charset=iso-8859-1>\x80", "windows-1252",
       "\xE2\x82\xAC"},
      {"utf-16 label in the page means UTF-8", "<meta charset=utf-16>\xC3\xA9", "UTF-8",
       "\xC3\xA9"},
      {"declaration inside a comment is ignored", "<!-- <meta charset=gbk> -->\xC3\xA9", "UTF-8",
       "\xC3\xA9"},
      {"declaration in another tag's attribute is ignored",
       "<div title='<meta charset=gbk>'>\xC3\xA9", "UTF-8", "\xC3\xA9"},
      {"unknown label is ignored", "<meta charset=no-such-charset>caf\xE9", "windows-1252", "café"},
      {"declaration after the first 1024 bytes is ignored",
       std::string(1100, ' ') + "<meta charset=gbk>\xC3\xA9", "UTF-8", "\xC3\xA9"},
      {"undeclared valid UTF-8", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>", "UTF-8", "中文"},
      {"undeclared invalid UTF-8 is windows-1252", "<p>caf\xE9 \x80</p>", "windows-1252", "café €"},
      {"declared UTF-8 with broken bytes",
       "<meta charset=utf-8>a\xFF"
       "b\xE4\xB8",
       "UTF-8",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectCharset(c.bytes), c.charset) << c.what;
    const std::string decoded = DecodePage(c.bytes);
    // Searched for and not compared whole, since the markup around the text stays in the decoded
    // page.
    EXPECT_NE(decoded.find(c.text), std::string::npos) << c.what << ": got '" << decoded << "'";
    // The byte-order mark picks the charset and must not remain in the text.
    EXPECT_NE(decoded.substr(0, 3), "\xEF\xBB\xBF") << c.what;
  }
}

TEST(CharsetTest, ToleratesTruncatedAndOddInput) {
  // The inputs break off at awkward places: five bytes leave half a UTF-16 unit, D8 00 is a high
  // surrogate without its partner, 0x81 a GBK lead byte without its second byte, and the last two
  // end inside a tag.
  for (const std::string& bytes :
       {std::string(), std::string("\xFF\xFE", 2), std::string("\xFF\xFE<\0p", 5),
        std::string("\xFE\xFF\xD8\x00", 4), std::string("<meta charset=gbk>\x81", 19),
        std::string("<meta charset='gbk"), std::string("<meta http-equiv=content-type content=")}) {
    // Only the absence of an exception counts. The size tells the inputs apart in a failure
    // message, as some hold unprintable bytes.
    EXPECT_NO_THROW(DecodePage(bytes)) << bytes.size();
  }
}

}  // namespace
}  // namespace scan
