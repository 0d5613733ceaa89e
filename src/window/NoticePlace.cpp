// Stacking the notices in the corner of the work area.
#include "window/NoticePlace.h"

#include <algorithm>

namespace window {

namespace {
// Turns a slot number into screen bounds by plain arithmetic; slots count up from 0 at the bottom.
constexpr int kMargin = 8;
}

std::optional<TBounds> NoticeBounds(const TBounds& workArea, int slot, int width, int height) {
  const int left = workArea.Left + workArea.Width - kMargin - width;
  // With Top 0, Height 1000 and height 100, slot 0 gives 892 and slot 1 gives 784.
  const int top = workArea.Top + workArea.Height - (kMargin + height) * (slot + 1);
  if (left < workArea.Left || top < workArea.Top) return std::nullopt;
  return TBounds{left, top, width, height};
}

int FirstFreeNoticeSlot(const std::vector<int>& taken) {
  int slot = 0;
  while (std::find(taken.begin(), taken.end(), slot) != taken.end()) ++slot;
  return slot;
}

}  // namespace window
