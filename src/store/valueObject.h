// The collection's value objects: one category, the options row, and the rule that names the
// three reserved categories. Plain data; not shared between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// One category of the "category" table. A new object is all zeros and empty texts.
struct TCategoryObject {
  std::int64_t Id = 0;
  std::int64_t ParentId = 0;
  std::int32_t Level = 0;
  std::string Name;
  std::string Path;
  std::string Comment;
};

// The settings row of the "options" table, as the companion application keeps it.
struct TOptionsObject {
  bool DownOkRemind = false;
  bool StartMinimize = false;
  bool PauseMovie = false;
  bool AutoStart = false;
  bool PopTaskAdded = false;
  bool PopTaskFinished = false;
  bool PopTaskFailed = false;
  bool XpStyle = false;
  bool ShowMoviroBar = false;
  bool ShowMiniWin = false;
  bool Preview = false;
  bool FlashPlayerPathSet = false;
  std::string FlashPlayerPath;
  std::string Version;
};

// The reserved names, as the tree's fixed nodes carry them.
inline constexpr const char* kDownloadingName = "Downloading";
inline constexpr const char* kDownloadedName = "Downloaded";
inline constexpr const char* kDeletedName = "Deleted";

// True for "downloading", "downloaded" and "deleted" after trimming and lowering: categories
// that are never deleted and never shown as ordinary tree nodes.
bool IsReservedCategoryName(std::string_view name);

}  // namespace store
