// Address text functions.
#include "scan/UrlHelper.h"
#include "base/Text.h"

namespace scan {
namespace {

constexpr std::string_view kHttp = "http://";

bool IsAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

using base::Trimmed;

// Length of the scheme name before its ":" (letter, then letters, digits, "+", "-", "."),
// or 0 when s does not start with a scheme.
size_t SchemeLength(std::string_view s) {
  if (s.empty() || !IsAsciiAlpha(s[0])) return 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ':') return i;
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

}  // namespace

int LastCharPos(char ch, std::string_view text) {
  if (text.size() < 2) return 0;
  const size_t pos = text.rfind(ch);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos + 1);
}

std::string SiteRoot(std::string_view address) {
  std::string_view s = address;
  if (s.substr(0, kHttp.size()) == kHttp) s.remove_prefix(kHttp.size());
  std::string result(kHttp);
  const size_t slash = s.find('/');
  if (slash != std::string_view::npos) {
    result.append(s.substr(0, slash + 1));
  } else {
    result.append(s);
    result.push_back('/');
  }
  return result;
}

std::string ResolveMovieUrl(std::string_view pageAddress, std::string_view movie) {
  std::string_view url = Trimmed(movie);
  if (const size_t q = url.find('?'); q != std::string_view::npos) url = url.substr(0, q);
  if (SchemeLength(url) > 0) return std::string(url);

  // The page without its query and fragment: a "/" there is not part of its folder.
  std::string_view base = pageAddress;
  if (const size_t cut = base.find_first_of("?#"); cut != std::string_view::npos)
    base = base.substr(0, cut);
  const size_t schemeLen = SchemeLength(base);
  std::string_view scheme = base.substr(0, schemeLen);
  // "scheme://authority" of the page, when it has an authority part.
  std::string_view origin;
  if (schemeLen > 0 && base.substr(schemeLen + 1, 2) == "//") {
    const size_t end = base.find('/', schemeLen + 3);
    origin = base.substr(0, end);
  }

  if (url.substr(0, 2) == "//") {
    return std::string(scheme.empty() ? std::string_view("http") : scheme) + ":" + std::string(url);
  }
  if (!url.empty() && url[0] == '/') {
    if (!origin.empty()) return std::string(origin) + std::string(url);
    return SiteRoot(pageAddress) + std::string(url.substr(1));
  }
  if (!origin.empty() && origin.size() == base.size()) {
    return std::string(origin) + "/" + std::string(url);  // "http://host" has the folder "/"
  }
  const int p = LastCharPos('/', base);
  return std::string(base.substr(0, static_cast<size_t>(p))) + std::string(url);
}

std::string TUrlHelper::GetFileName(std::string_view address) {
  const int p = LastCharPos('/', address);
  if (p == 0) return std::string(address);
  return std::string(address.substr(static_cast<size_t>(p)));
}

}  // namespace scan
