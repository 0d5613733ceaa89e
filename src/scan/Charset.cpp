// Charset detection (byte-order mark, declaration prescan, UTF-8 validity) and ICU decoding.
#include "scan/Charset.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/Text.h"
#include "platform/UnicodeText.h"
#include "scan/Messages.h"
#include "scan/ScanError.h"

namespace scan {
namespace {

// Turns the raw bytes of a page into UTF-8 text. DetectCharset settles on one converter name: a
// byte-order mark wins, then PrescanDeclaration walks the tags at the start of the page with
// NextAttribute and passes what it finds through CharsetFromLabel, and last a validity test over
// all bytes decides between UTF-8 and windows-1252. DecodePage acts on that name: UTF-8 is passed
// through or repaired, other charsets go through ICU in Convert. The two-argument DecodePage
// returns a view, so the buffer behind it must outlive the result.
constexpr size_t kPrescanBytes = 1024;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
using base::AsciiLower;

std::string LowerTrim(std::string_view s) {
  return base::AsciiLowerCase(base::Trimmed(s));
}

// prefix must already be lower case, since only the characters of s are folded. When at lies past
// the end, the subtraction wraps to a huge value and the second test rejects the call.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
  if (s.size() - at < prefix.size() || at > s.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(s[at + i]) != prefix[i]) return false;
  }
  return true;
}

using platform::ValidUtf8Prefix;

// UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 16);
  while (!s.empty()) {
    const size_t good = ValidUtf8Prefix(s);
    out.append(s.substr(0, good));
    s.remove_prefix(good);
    if (s.empty()) break;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t len = static_cast<int32_t>(std::min<size_t>(s.size(), 4));
    int32_t k = 0;
    UChar32 c;
    // U8_NEXT is used only to move k past the ill-formed sequence. For the bytes 61 E2 82 7A the
    // valid prefix is 1, k becomes 2, and one U+FFFD replaces E2 82 before 7A is kept.
    U8_NEXT(p, k, len, c);
    out.append("\xEF\xBF\xBD");
    s.remove_prefix(static_cast<size_t>(k > 0 ? k : 1));
  }
  return out;
}

// Maps a declared label to the converter to use; empty for labels to ignore.
std::string CharsetFromLabel(std::string_view label) {
  const std::string l = LowerTrim(label);
  if (l.empty()) return {};
  if (l == "utf-8" || l == "utf8" || l == "unicode-1-1-utf-8") return "UTF-8";
  // A page that could be read to find its declaration is not UTF-16.
  if (l.rfind("utf-16", 0) == 0 || l == "unicode" || l == "ucs-2") return "UTF-8";
  // windows-1252 gives printable characters to most of the bytes 80 to 9F, which are control codes
  // in ISO-8859-1, and agrees with it elsewhere.
  if (l == "iso-8859-1" || l == "iso8859-1" || l == "latin1" || l == "l1" || l == "ascii" ||
      l == "us-ascii" || l == "cp1252" || l == "windows-1252" || l == "x-cp1252" ||
      l == "iso_8859-1" || l == "cp819" || l == "ibm819") {
    return "windows-1252";
  }
  // GBK is a superset of GB2312, so one converter serves both families of labels.
  if (l == "gb2312" || l == "gbk" || l == "x-gbk" || l == "chinese" || l == "csgb2312" ||
      l == "gb_2312-80" || l == "gb_2312" || l == "cp936" || l == "windows-936") {
    return "GBK";
  }
  UErrorCode status = U_ZERO_ERROR;
  // Opened only to ask whether ICU knows the label; Convert opens its own converter later.
  UConverter* conv = ucnv_open(l.c_str(), &status);
  if (U_FAILURE(status) || conv == nullptr) return {};  // unknown labels are ignored
  ucnv_close(conv);
  return l;
}

// The charset named in a Content-Type value: "text/html; charset=X".
std::string CharsetFromContent(std::string_view content) {
  size_t i = 0;
  while (true) {
    size_t p = std::string_view::npos;
    for (size_t k = i; k + 7 <= content.size(); ++k) {
      if (StartsWithNoCase(content, k, "charset")) {
        p = k;
        break;
      }
    }
    if (p == std::string_view::npos) return {};
    size_t j = p + 7;
    while (j < content.size() && IsSpace(content[j])) ++j;
    if (j >= content.size() || content[j] != '=') {
      // The word without "=" is no declaration, so the search resumes behind it: in "charsets;
      // charset=gbk" the match at 0 is dropped and the one at 10 yields "gbk".
      i = p + 7;
      continue;
    }
    ++j;
    while (j < content.size() && IsSpace(content[j])) ++j;
    if (j >= content.size()) return {};
    if (content[j] == '"' || content[j] == '\'') {
      const size_t close = content.find(content[j], j + 1);
      // An unclosed quote counts as no declaration.
      if (close == std::string_view::npos) return {};
      return std::string(content.substr(j + 1, close - j - 1));
    }
    size_t e = j;
    while (e < content.size() && !IsSpace(content[e]) && content[e] != ';') ++e;
    return std::string(content.substr(j, e - j));
  }
}

// Reads one attribute at i of a tag; returns false at the end of the tag.
bool NextAttribute(std::string_view s, size_t& i, std::string& name, std::string& value) {
  const size_t n = s.size();
  while (i < n && (IsSpace(s[i]) || s[i] == '/')) ++i;
  if (i >= n || s[i] == '>') return false;
  name.clear();
  value.clear();
  // The first character is taken whatever it is, even "=", so each successful call moves i forward
  // and the callers' loops end.
  name.push_back(AsciiLower(s[i++]));
  while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=')
    name.push_back(AsciiLower(s[i++]));
  while (i < n && IsSpace(s[i])) ++i;
  if (i >= n || s[i] != '=') return true;
  ++i;
  while (i < n && IsSpace(s[i])) ++i;
  if (i < n && (s[i] == '"' || s[i] == '\'')) {
    const char q = s[i++];
    const size_t close = s.find(q, i);
    // Without a closing quote the value runs to the end of the input, and i stops at n.
    const size_t end = close == std::string_view::npos ? n : close;
    value.assign(s.substr(i, end - i));
    i = end < n ? end + 1 : n;
  } else {
    while (i < n && !IsSpace(s[i]) && s[i] != '>') value.push_back(s[i++]);
  }
  return true;
}

// The charset declared by a <meta> tag within the first bytes of the page.
std::string PrescanDeclaration(std::string_view bytes) {
  const std::string_view s = bytes.substr(0, kPrescanBytes);
  size_t i = 0;
  std::string name, value;
  while (i < s.size()) {
    const size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) break;
    i = lt;
    // Comments come first, so that a <meta> inside one is not taken for a declaration. One that
    // does not close within the prescanned bytes ends the search.
    if (s.compare(i, 4, "<!--") == 0) {
      const size_t end = s.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
    } else if (StartsWithNoCase(s, i, "<meta") && i + 5 < s.size() &&
               (IsSpace(s[i + 5]) || s[i + 5] == '/')) {
      i += 5;
      bool pragma = false;
      std::string charset, content;
      while (NextAttribute(s, i, name, value)) {
        if (name == "http-equiv" && LowerTrim(value) == "content-type") pragma = true;
        if (name == "content" && content.empty()) content = value;
        if (name == "charset" && charset.empty()) charset = value;
      }
      if (charset.empty() && pragma) charset = CharsetFromContent(content);
      // A missing or unknown label does not end the search; a later <meta> may still supply a
      // usable one.
      if (const std::string found = CharsetFromLabel(charset); !found.empty()) return found;
    } else if (i + 1 < s.size() && (std::isalpha(static_cast<unsigned char>(s[i + 1])) ||
                                    (s[i + 1] == '/' && i + 2 < s.size()))) {
      // Another tag: skip its name and attributes, so that a ">" in a value does not end it.
      i += 1;
      while (i < s.size() && !IsSpace(s[i]) && s[i] != '>') ++i;
      while (NextAttribute(s, i, name, value)) {
      }
      // Steps over the ">" where NextAttribute stopped. If the input ended instead, i passes the
      // end by one and the loop condition stops the scan.
      ++i;
    } else if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "</") == 0 ||
               s.compare(i, 2, "<?") == 0) {
      const size_t end = s.find('>', i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else {
      ++i;
    }
  }
  return {};
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::string Convert(std::string_view bytes, const std::string& charset) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> from(ucnv_open(charset.c_str(), &status));
  std::unique_ptr<UConverter, ConverterCloser> to(ucnv_open("UTF-8", &status));
  // One check covers both converters, because ICU calls do nothing when status already holds a
  // failure.
  if (U_FAILURE(status)) {
    throw EScanError(base::FormatText(kCannotDecodePage, {charset, u_errorName(status)}), kE_FAIL);
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  std::array<UChar, 4096> pivot;
  // ICU keeps UTF-16 text that is read but not yet written between these two pointers, so they
  // must survive from one round of the loop to the next.
  UChar* pivotSource = pivot.data();
  UChar* pivotTarget = pivot.data();
  std::array<char, 16384> buffer;
  const char* source = bytes.data();
  const char* sourceLimit = bytes.data() + bytes.size();
  while (true) {
    char* target = buffer.data();
    // Must be cleared each round, or the overflow left by the previous one would make ICU return
    // at once.
    status = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, buffer.data() + buffer.size(), &source,
                   sourceLimit, pivot.data(), &pivotSource, &pivotTarget,
                   pivot.data() + pivot.size(), false, true, &status);
    // Appended before status is examined, since a round that overflows has still filled the buffer
    // with good output.
    out.append(buffer.data(), static_cast<size_t>(target - buffer.data()));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) {
      throw EScanError(base::FormatText(kCannotDecodePage, {charset, u_errorName(status)}),
                       kE_FAIL);
    }
    break;
  }
  return out;
}

}  // namespace

std::string DetectCharset(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
  if (bytes.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
  if (bytes.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
  // The declaration is consulted before the validity test, so a declared charset holds even when
  // the bytes are also valid UTF-8.
  if (std::string declared = PrescanDeclaration(bytes); !declared.empty()) return declared;
  return ValidUtf8Prefix(bytes) == bytes.size() ? "UTF-8" : "windows-1252";
}

std::string_view DecodePage(std::string_view bytes, std::string& storage) {
  const std::string charset = DetectCharset(bytes);
  if (charset == "UTF-8") {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (ValidUtf8Prefix(bytes) == bytes.size()) return bytes;
    storage = RepairUtf8(bytes);
    return storage;
  }
  // These exact names come only from a byte-order mark, as CharsetFromLabel turns labels starting
  // with "utf-16" into UTF-8 and returns other unlisted labels in lower case. The two bytes
  // removed are therefore the mark.
  if (charset == "UTF-16LE" || charset == "UTF-16BE") bytes.remove_prefix(2);
  storage = Convert(bytes, charset);
  return storage;
}

std::string DecodePage(std::string_view bytes) {
  std::string storage;
  const std::string_view text = DecodePage(bytes, storage);
  // Equal pointers mean the text was written to storage, which can be returned directly; otherwise
  // text still points into the caller's bytes and is copied.
  if (text.data() == storage.data()) return storage;
  return std::string(text);
}

}  // namespace scan
