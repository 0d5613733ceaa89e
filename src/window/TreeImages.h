// The six pictures of the tree's image list, as shapes that each toolkit paints with its own
// painter: 0 root, 1 downloading, 2 downloaded, 3 deleted, 4 category, 5 delete command.
#pragma once

#include <cstdint>
#include <vector>

namespace window {

inline constexpr int kImageRoot = 0;
inline constexpr int kImageDownloading = 1;
inline constexpr int kImageDownloaded = 2;
inline constexpr int kImageDeleted = 3;
inline constexpr int kImageCategory = 4;
inline constexpr int kImageDelete = 5;
inline constexpr int kTreeImageSize = 16;  // pixels, square

struct TPicturePoint {
  double X = 0;
  double Y = 0;
};

// One shape of a picture. Rectangles and ellipses take their first point as the top left
// corner and the second as width and height; a rectangle's outline covers width + 1 by
// height + 1 pixels. Colours are 0xRRGGBB; a shape without a pen or a brush leaves it out.
struct TPictureShape {
  enum class TKind { skRect, skEllipse, skPolygon, skPolyline };
  TKind Kind = TKind::skRect;
  std::vector<TPicturePoint> Points;
  bool HasPen = false;
  std::uint32_t Pen = 0;
  double PenWidth = 1;
  bool RoundPen = false;  // round caps and joins
  bool HasBrush = false;
  std::uint32_t Brush = 0;
  bool Smooth = false;  // antialiased where the painter can
};

// One picture of kTreeImageSize x kTreeImageSize pixels on a transparent ground, its shapes in
// painting order.
using TPicture = std::vector<TPictureShape>;

// The six pictures, by index.
std::vector<TPicture> TreeImagePictures();

}  // namespace window
