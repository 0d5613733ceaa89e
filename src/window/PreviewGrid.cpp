// Preview grid geometry and status texts.
#include "window/PreviewGrid.h"
#include "base/Text.h"
#include "window/Messages.h"

#include <algorithm>

namespace window {

TBounds CellBounds(int column, int row) {
  return {kCellMargin + kCellPitchX * column, kCellMargin + kCellPitchY * row, kCellWidth,
          kCellHeight};
}

TSize GrowContainer(TSize current, const TBounds& cell) {
  return {std::max(current.Width, cell.Left + cell.Width + kCellMargin),
          std::max(current.Height, cell.Top + cell.Height + kCellMargin)};
}

int ScrollBoxWidth(int count) {
  return count < 3 ? kScrollBoxNarrowWidth : kScrollBoxDesignWidth;
}

namespace {
// Integer division rounding towards minus infinity, so a point left of or
// above the container never maps onto cell 0.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

int CellIndexAt(TPoint point) {
  const int column = FloorDiv(point.X, kCellPitchX);
  const int row = FloorDiv(point.Y, kCellPitchY);
  if (column < 0 || row < 0 || column >= kGridColumns) return -1;
  return row * kGridColumns + column;
}

std::string StatusText(int count) {
  if (count <= 0) return std::string(kNoFlashFound);
  return base::FormatText(kFlashFound, {std::to_string(count)});
}

}  // namespace window
