// The six pictures of the tree's image list, drawn in code: 0 root, 1
// downloading, 2 downloaded, 3 deleted, 4 category, 5 delete command.
#pragma once

#include <QIcon>
#include <vector>

namespace window {

inline constexpr int kImageRoot = 0;
inline constexpr int kImageDownloading = 1;
inline constexpr int kImageDownloaded = 2;
inline constexpr int kImageDeleted = 3;
inline constexpr int kImageCategory = 4;
inline constexpr int kImageDelete = 5;

std::vector<QIcon> MakeTreeImages();

}  // namespace window
