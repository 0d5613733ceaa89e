// Fuzz target: page bytes through decoding, markup bounds, parsing and the movie scan.
// Besides not crashing, it checks that decoded text is valid UTF-8 and that the movie list
// holds no query parts and no two entries equal without regard to case.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Collation.h"
#include "platform/UnicodeText.h"
#include "scan/Charset.h"
#include "scan/FlashUrls.h"
#include "scan/HtmlPage.h"
#include "scan/MarkupLimits.h"
#include "scan/ScanDocument.h"
#include "scan/ScanError.h"
#include "scan/UrlHelper.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<platform::Collation> collation = platform::MakeCollation("en_US");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  try {
    Check(platform::IsValidUtf8(scan::DecodePage(bytes)));
  } catch (const scan::EScanError&) {
  }

  // Ordinary bounds, and tiny ones so that every input exercises the cutting.
  for (const scan::TMarkupLimits limits : {scan::TMarkupLimits{}, scan::TMarkupLimits{3, 2}}) {
    try {
      const auto page = scan::THtmlPage::FromBytes(bytes, "http://host/dir/page.html", limits);
      scan::TFlashUrls urls(*collation);
      scan::ScanDocument(*page, urls);
      for (size_t i = 0; i < urls.size(); ++i) {
        Check(urls[i].find('?') == std::string::npos);
        Check(urls.Contains(urls[i]));
        for (size_t j = 0; j < i; ++j) Check(collation->Compare(urls[i], urls[j], true) != 0);
        (void)scan::TUrlHelper::GetFileName(urls[i]);
      }
    } catch (const scan::EScanError&) {
    }
  }

  // The address helpers and the collation take any text, split at a point the input picks.
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  const std::string_view a = bytes.substr(0, cut), b = bytes.substr(cut);
  (void)scan::ResolveMovieUrl(a, b);
  (void)scan::SiteRoot(a);
  const int ab = collation->Compare(a, b, true), ba = collation->Compare(b, a, true);
  Check((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  return 0;
}
