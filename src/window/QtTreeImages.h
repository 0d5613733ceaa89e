// The tree's image list painted for Qt.
#pragma once

#include <QIcon>
#include <vector>

#include "window/TreeImages.h"

namespace window {

// The pictures of TreeImagePictures as icons, by index.
std::vector<QIcon> MakeTreeImages();

}  // namespace window
