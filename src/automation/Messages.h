// The message texts of the automation object, in one table; "%s" is filled in with
// base::FormatText.
#pragma once

#include <string_view>

namespace automation {

// The notice shown after scannew had to start the companion application.
inline constexpr std::string_view kBackgroundDownloadNotice =
    "Flash 将在后台下载，你可已点击托盘图标来查看下载详情。";
inline constexpr std::string_view kDealdocFailed = "dealdoc failed";
inline constexpr std::string_view kUnexpectedError = "Unexpected error";
inline constexpr std::string_view kNoElementCollection = "IHTMLDocument2.all gave no collection";
inline constexpr std::string_view kNoLocation = "IHTMLDocument2.location gave no location";

}  // namespace automation
