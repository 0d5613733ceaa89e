// The message texts of the scan, in one table; "%s" is filled in with base::FormatText.
#pragma once

#include <string_view>

namespace scan {

inline constexpr std::string_view kNotAnHtmlDocument = "The object is not an HTML document";
inline constexpr std::string_view kNoElementCollection = "The document has no element collection";
inline constexpr std::string_view kEntryNotAnElement = "The document entry %s is not an element";
inline constexpr std::string_view kPageTooLarge = "The page is larger than %s MB";
inline constexpr std::string_view kCannotDecodePage = "cannot decode the page from %s: %s";
inline constexpr std::string_view kInjectedDocumentFailure = "Injected failure of document call %s";

}  // namespace scan
