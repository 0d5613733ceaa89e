// The message texts of the window layer, in one table; "%s" is filled in with
// base::FormatText.
#pragma once

#include <string_view>

namespace window {

// The status line under the preview grid.
inline constexpr std::string_view kNoFlashFound = "未发现 Flash。";
inline constexpr std::string_view kFlashFound = "发现 %s 个 Flash。";

// Refusals of a window script.
inline constexpr std::string_view kUnknownOption = "unknown option %s";
inline constexpr std::string_view kBadItemList = "bad item list: %s";
inline constexpr std::string_view kNoSuchItem = "no item %s";
inline constexpr std::string_view kCannotWriteScreenshot = "cannot write %s";

}  // namespace window
