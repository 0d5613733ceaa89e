// Geometry of the two-column preview grid and the window's status texts.
#pragma once

#include <string>

namespace window {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TBounds&) const = default;
};

inline constexpr int kGridColumns = 2;
inline constexpr int kCellPitchX = 164;
inline constexpr int kCellPitchY = 184;
inline constexpr int kCellMargin = 4;
inline constexpr int kCellWidth = 160;
inline constexpr int kCellHeight = 180;
inline constexpr int kPlayerHeight = 160;
inline constexpr int kScrollBoxDesignWidth = 353;
inline constexpr int kScrollBoxNarrowWidth = 337;  // fewer than 3 movies: no scroll bar needed
inline constexpr TBounds kCheckBoxBounds{5, 161, kCellWidth - 10, 17};

// Bounds of the cell panel at (column, row), relative to the grid container.
TBounds CellBounds(int column, int row);

// The container size after adding a cell with the given bounds to one of size current.
TSize GrowContainer(TSize current, const TBounds& cell);

// The scroll box width for a grid of count movies.
int ScrollBoxWidth(int count);

// The index of the cell under point (container coordinates); it may lie beyond
// the last item, which the item list then rejects.
int CellIndexAt(TPoint point);

// "未发现 Flash。", "发现 1 个 Flash。" or "发现 N 个 Flash。".
std::string StatusText(int count);

}  // namespace window
