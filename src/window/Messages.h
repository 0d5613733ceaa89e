// The message texts of the window layer, in one table; "%s" is filled in with
// base::FormatText.
#pragma once

#include <string_view>

namespace window {

// The status line under the preview grid.
inline constexpr std::string_view kNoFlashFound = "未发现 Flash。";
inline constexpr std::string_view kFlashFound = "发现 %s 个 Flash。";

// A movie preview while its header is read, and when it cannot be read.
inline constexpr std::string_view kPreviewLoading = "…";
inline constexpr std::string_view kNoPreview = "无预览";

// Refusals of a window script.
inline constexpr std::string_view kUnknownOption = "unknown option %s";
inline constexpr std::string_view kBadItemList = "bad item list: %s";
inline constexpr std::string_view kNoSuchItem = "no item %s";
inline constexpr std::string_view kCannotWriteScreenshot = "cannot write %s";

// The category tree's commands.
inline constexpr std::string_view kDeleteChildrenFirstText = "警告：你应该先删除其子类别";
inline constexpr std::string_view kConfirmDeleteFormat = "你是否确定要删除类别 [%s]？";
inline constexpr std::string_view kConfirmCaption = "confirm";

// The category editor. The hint's two holes take the parent's id and name.
inline constexpr std::string_view kEditorAddCaption = "添加新类别";
inline constexpr std::string_view kEditorModifyCaption = "属性";
inline constexpr std::string_view kEditorHintFormat = "[%s,%s] 的子类别";
inline constexpr std::string_view kBrowseFolderTitle = "选择此类别的目录";
inline constexpr std::string_view kNoPathText = "路径还未指定";

}  // namespace window
