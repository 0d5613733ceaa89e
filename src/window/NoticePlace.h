// Where the event logger's notices go on the screen, free of any widget toolkit: stacked in
// the corner of the work area, each further one above the previous.
#pragma once

#include <optional>
#include <vector>

#include "window/PreviewGrid.h"

namespace window {

// The bounds of the slot-th stacked notice of width x height: at the bottom right corner of
// workArea with a small margin, each further slot above the previous. None when it would not
// fit.
std::optional<TBounds> NoticeBounds(const TBounds& workArea, int slot, int width, int height);

// The lowest stack place that none of the notices still shown holds.
int FirstFreeNoticeSlot(const std::vector<int>& taken);

}  // namespace window
