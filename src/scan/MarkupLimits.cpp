// A one-pass tag scanner that follows the HTML tokenizer far enough to tell tags, comments,
// raw text and attributes apart, and keeps an approximate stack of open elements.
#include "scan/MarkupLimits.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>
#include "base/Text.h"

namespace scan {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
using base::AsciiLower;

enum TagFlag : uint16_t {
  kVoid = 1,        // never holds other elements
  kAutoClosed = 2,  // closed by the parser itself when the next one starts, or ignored
                    // out of context: counting these as nesting would make long flat pages
                    // look deep (rb, rt, rp, rtc and optgroup do nest, so they count)
  kRawText = 4,     // content is text up to the element's own end tag
  kObject = 8,
  kForeign = 16,    // svg, math: "/>" closes an element there
  kPlainText = 32,  // everything after the tag is text
  kListItem = 64,   // li: closes an li that is the current element
  kDefItem = 128,   // dd, dt: close a dd or dt that is the current element
  kSelect = 256,    // inside, most tags are ignored, raw-text ones included
  kFrameset = 512,  // likewise
};

struct KnownTag {
  const char* name;
  uint16_t flags;
};

constexpr KnownTag kKnownTags[] = {
    {"area", kVoid},
    {"base", kVoid},
    {"br", kVoid},
    {"col", kVoid},
    {"embed", kVoid},
    {"hr", kVoid},
    {"img", kVoid},
    {"input", kVoid},
    {"link", kVoid},
    {"meta", kVoid},
    {"param", kVoid},
    {"source", kVoid},
    {"track", kVoid},
    {"wbr", kVoid},
    {"keygen", kVoid},
    {"basefont", kVoid},
    {"bgsound", kVoid},
    {"frame", kVoid},
    {"image", kVoid},
    {"menuitem", kVoid},
    {"p", kAutoClosed},
    {"li", kListItem},
    {"dt", kDefItem},
    {"dd", kDefItem},
    {"option", kAutoClosed},
    {"optgroup", 0},
    {"tr", kAutoClosed},
    {"td", kAutoClosed},
    {"th", kAutoClosed},
    {"thead", kAutoClosed},
    {"tbody", kAutoClosed},
    {"tfoot", kAutoClosed},
    {"rb", 0},
    {"rt", 0},
    {"rtc", 0},
    {"rp", 0},
    {"colgroup", kAutoClosed},
    {"caption", kAutoClosed},
    {"html", kAutoClosed},
    {"head", kAutoClosed},
    {"body", kAutoClosed},
    {"script", kRawText},
    {"style", kRawText},
    {"xmp", kRawText},
    {"iframe", kRawText},
    {"noembed", kRawText},
    {"noframes", kRawText},
    {"textarea", kRawText},
    {"title", kRawText},
    {"plaintext", kPlainText},
    {"object", kObject},
    {"select", kSelect},
    {"frameset", kFrameset},
    {"svg", kForeign},
    {"math", kForeign},
    // Common containers, so that they need no entry of their own at run time.
    {"div", 0},
    {"span", 0},
    {"a", 0},
    {"b", 0},
    {"i", 0},
    {"u", 0},
    {"em", 0},
    {"strong", 0},
    {"font", 0},
    {"table", 0},
    {"ul", 0},
    {"ol", 0},
    {"form", 0},
    {"center", 0},
    {"noscript", 0},
    {"h1", 0},
    {"h2", 0},
    {"h3", 0},
    {"h4", 0},
    {"small", 0},
    {"label", 0},
    {"button", 0},
    {"section", 0},
    {"nav", 0},
    {"header", 0},
    {"footer", 0},
    {"article", 0},
    {"aside", 0},
    {"main", 0},
    {"dl", 0},
    {"pre", 0},
    {"blockquote", 0},
    {"code", 0},
    {"sup", 0},
    {"sub", 0},
    {"big", 0},
    {"s", 0},
    {"strike", 0},
    {"tt", 0},
    {"nobr", 0},
    {"map", 0},
    {"fieldset", 0},
    {"legend", 0},
};

struct RawSearch {
  bool valid = false;
  size_t from = 0;
  size_t found = 0;
};

struct Open {
  uint32_t id;
  bool dropped;
};

class Scanner {
 public:
  Scanner(std::string_view html, const TMarkupLimits& limits) : s_(html), limits_(limits) {
    for (const KnownTag& t : kKnownTags) Intern(t.name, t.flags);
  }

  // Returns the byte ranges to remove, in order.
  std::vector<std::pair<size_t, size_t>> Run() {
    size_t i = 0;
    const size_t n = s_.size();
    while (i < n) {
      const void* lt = std::memchr(s_.data() + i, '<', n - i);
      if (lt == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(lt) - s_.data());
      if (i + 1 >= n) break;
      const char c = s_[i + 1];
      if (c == '!') {
        if (s_.compare(i, 4, "<!--") == 0) {
          i = SkipComment(i + 4);
        } else {
          i = SkipPast(i + 2, '>');
        }
      } else if (c == '?') {
        i = SkipPast(i + 2, '>');
      } else if (c == '/') {
        if (i + 2 < n && IsAlpha(s_[i + 2])) {
          i = EndTag(i);
        } else {
          i = SkipPast(i + 2, '>');
        }
      } else if (IsAlpha(c)) {
        i = StartTag(i);
      } else {
        ++i;
      }
    }
    return std::move(cuts_);
  }

 private:
  size_t SkipPast(size_t from, char ch) const {
    const size_t p = s_.find(ch, from);
    return p == std::string_view::npos ? s_.size() : p + 1;
  }

  size_t SkipComment(size_t from) const {
    // "<!-->" and "<!--->" are complete (empty) comments.
    if (s_.compare(from, 1, ">") == 0) return from + 1;
    if (s_.compare(from, 2, "->") == 0) return from + 2;
    const size_t p = s_.find("-->", from);
    return p == std::string_view::npos ? s_.size() : p + 3;
  }

  // Reads a tag name at i (lower-cased); returns the position after it.
  size_t TagName(size_t i, std::string& name) const {
    name.clear();
    while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '/' && s_[i] != '>') {
      name.push_back(AsciiLower(s_[i]));
      ++i;
    }
    return i;
  }

  // Reads the attributes from i to the end of the tag. Calls onAttribute(begin, end) for
  // each one; returns the position after ">" (or the end of text) and whether the tag ended
  // with "/>".
  template <typename F>
  size_t Attributes(size_t i, bool& selfClosing, F&& onAttribute) const {
    const size_t n = s_.size();
    selfClosing = false;
    while (i < n) {
      while (i < n && (IsSpace(s_[i]) || s_[i] == '/')) {
        selfClosing = s_[i] == '/';
        ++i;
      }
      if (i >= n) break;
      if (s_[i] == '>') return i + 1;
      selfClosing = false;
      const size_t begin = i;
      ++i;  // the first character belongs to the name even when it is "="
      while (i < n && !IsSpace(s_[i]) && s_[i] != '/' && s_[i] != '>' && s_[i] != '=') ++i;
      size_t j = i;
      while (j < n && IsSpace(s_[j])) ++j;
      if (j < n && s_[j] == '=') {
        ++j;
        while (j < n && IsSpace(s_[j])) ++j;
        if (j < n && (s_[j] == '"' || s_[j] == '\'')) {
          const size_t close = s_.find(s_[j], j + 1);
          i = close == std::string_view::npos ? n : close + 1;
        } else {
          while (j < n && !IsSpace(s_[j]) && s_[j] != '>') ++j;
          i = j;
        }
      }
      onAttribute(begin, i);
    }
    return n;
  }

  size_t StartTag(size_t begin) {
    size_t i = TagName(begin + 1, name_);
    size_t count = 0;
    bool selfClosing = false;
    i = Attributes(i, selfClosing, [&](size_t b, size_t e) {
      if (++count > limits_.maxAttributes) Cut(b, e);
    });
    if (i >= s_.size() && (s_.empty() || s_.back() != '>')) return i;  // unfinished tag
    const uint32_t id = Id(name_);
    const uint16_t flags = flags_[id];
    if ((flags & (kRawText | kPlainText)) && TextContentApplies()) {
      if (flags & kPlainText) return s_.size();
      // Without its end tag the parser may still read the rest as markup (the tag may have
      // been ignored), so the scan goes on there rather than skip the rest of the page.
      const size_t end = SkipRawText(i, id);
      if (end < s_.size()) return end;
    }
    if (flags & (kVoid | kAutoClosed)) return i;
    if (selfClosing && foreign_ > 0) return i;
    // List items close their open sibling; they nest inside each other otherwise (an li
    // inside a dt and the other way round), so they count as nesting.
    if (!stack_.empty() && (flags & (kListItem | kDefItem)) &&
        (flags_[stack_.back().id] & (kListItem | kDefItem)) == (flags & (kListItem | kDefItem))) {
      Pop();
    }

    const bool isObject = (flags & kObject) != 0;
    // Objects are bounded by how deeply objects nest, everything else by the total depth.
    const bool drop = isObject ? openObjects_ >= limits_.maxDepth : kept_ >= limits_.maxDepth;
    if (drop) {
      Cut(begin, i);
    } else {
      ++kept_;
      if (isObject) ++openObjects_;
      if (flags & kForeign) ++foreign_;
      if (flags & kSelect) ++select_;
      if (flags & kFrameset) ++frameset_;
    }
    ++counts_[id];
    stack_.push_back({id, drop});
    return i;
  }

  size_t EndTag(size_t begin) {
    size_t i = TagName(begin + 2, name_);
    bool selfClosing = false;
    i = Attributes(i, selfClosing, [](size_t, size_t) {});
    const auto known = ids_.find(name_);
    if (known == ids_.end()) return i;  // never opened
    const uint32_t id = known->second;
    if (flags_[id] & (kVoid | kAutoClosed)) return i;
    if (counts_[id] == 0) return i;  // stray end tag
    while (!stack_.empty()) {
      const Open top = Pop();
      if (top.id == id) {
        if (top.dropped) Cut(begin, i);
        break;
      }
    }
    return i;
  }

  // Whether the raw-text element just started (name_) really holds text: inside svg and
  // math it is an ordinary element, inside select only script and textarea are read (the
  // rest is ignored), inside frameset only noframes. Where unsure, its content counts as
  // markup: that only costs cuts inside text, never a slow parse.
  bool TextContentApplies() const {
    if (foreign_ > 0) return false;
    if (select_ > 0) return name_ == "script" || name_ == "textarea";
    if (frameset_ > 0) return name_ == "noframes";
    return true;
  }

  // Skips the text of a raw-text element up to its end tag ("</name" then a blank, "/" or
  // ">"); returns the end tag's position, or the end of the text when there is none. The
  // last answer per name is kept: a search from an earlier point that found nothing, or found
  // a tag at or beyond i, gives the same answer from i, which keeps pages with thousands of
  // unclosed raw-text tags linear.
  size_t SkipRawText(size_t i, uint32_t id) {
    RawSearch& memo = rawSearches_[id];
    if (memo.valid && memo.from <= i && i <= memo.found) return memo.found;
    const size_t from = i;
    const size_t n = s_.size();
    size_t found = n;
    while (i < n) {
      const size_t p = s_.find("</", i);
      if (p == std::string_view::npos) break;
      size_t k = p + 2, m = 0;
      while (m < name_.size() && k < n && AsciiLower(s_[k]) == name_[m]) ++k, ++m;
      if (m == name_.size() && (k >= n || IsSpace(s_[k]) || s_[k] == '/' || s_[k] == '>')) {
        found = p;  // the end tag itself is read by the main loop
        break;
      }
      i = p + 2;
    }
    memo = {true, from, found};
    return found;
  }

  Open Pop() {
    const Open top = stack_.back();
    stack_.pop_back();
    --counts_[top.id];
    if (!top.dropped) {
      --kept_;
      if (flags_[top.id] & kObject) --openObjects_;
      if (flags_[top.id] & kForeign) --foreign_;
      if (flags_[top.id] & kSelect) --select_;
      if (flags_[top.id] & kFrameset) --frameset_;
    }
    return top;
  }

  uint32_t Intern(const std::string& name, uint16_t flags) {
    const auto [it, added] = ids_.emplace(name, static_cast<uint32_t>(flags_.size()));
    if (added) {
      flags_.push_back(flags);
      counts_.push_back(0);
    }
    return it->second;
  }
  uint32_t Id(const std::string& name) {
    const auto it = ids_.find(name);
    return it != ids_.end() ? it->second : Intern(name, 0);
  }

  void Cut(size_t b, size_t e) {
    if (!cuts_.empty() && cuts_.back().second == b) {
      cuts_.back().second = e;
    } else {
      cuts_.emplace_back(b, e);
    }
  }

  std::string_view s_;
  const TMarkupLimits& limits_;
  std::string name_;
  std::vector<Open> stack_;
  // Tag names seen so far, numbered; per number the tag's flags and how often it is open.
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<uint16_t> flags_;
  std::vector<size_t> counts_;
  size_t kept_ = 0;
  size_t openObjects_ = 0;
  std::unordered_map<uint32_t, RawSearch> rawSearches_;
  size_t foreign_ = 0;
  size_t select_ = 0;
  size_t frameset_ = 0;
  std::vector<std::pair<size_t, size_t>> cuts_;
};

}  // namespace

bool LimitMarkup(std::string_view html, const TMarkupLimits& limits, std::string& out) {
  const std::vector<std::pair<size_t, size_t>> cuts = Scanner(html, limits).Run();
  if (cuts.empty()) return false;
  out.clear();
  out.reserve(html.size());
  size_t at = 0;
  for (const auto& [b, e] : cuts) {
    out.append(html.substr(at, b - at));
    at = e;
  }
  out.append(html.substr(at));
  return true;
}

}  // namespace scan
