// The tree and menu pictures as shapes on a 16 x 16 pixel ground.
#include "window/TreeImages.h"

namespace window {

namespace {

using TKind = TPictureShape::TKind;

// Describes the tree and menu icons as plain lists of vector shapes, without touching any paint
// toolkit. Rect, Filled and Stroke make single shapes, Folder puts the shared yellow folder
// underneath three of the pictures, and TreeImagePictures collects the results in index order.
// Later shapes of a picture cover earlier ones.
constexpr std::uint32_t kFolderYellow = 0xf0c850;

// The colour with each component divided by percent / 100, as a shade of the same hue.
std::uint32_t Darker(std::uint32_t colour, int percent) {
  // At 160 the component 0xf0 (240) becomes 150. percent must be at least 100; a smaller value
  // could push a component above 255 into its neighbour.
  auto part = [&](int shift) {
    return ((((colour >> shift) & 0xffu) * 100u) / static_cast<std::uint32_t>(percent)) << shift;
  };
  return part(16) | part(8) | part(0);
}

// Smooth stays off, so the box edges remain sharp on the pixel grid, unlike Filled and Stroke.
TPictureShape Rect(double x, double y, double w, double h, std::uint32_t pen, std::uint32_t brush) {
  TPictureShape s;
  s.Kind = TKind::skRect;
  s.Points = {{x, y}, {w, h}};
  s.HasPen = true;
  s.Pen = pen;
  s.HasBrush = true;
  s.Brush = brush;
  return s;
}

TPictureShape Filled(TKind kind, std::vector<TPicturePoint> points, std::uint32_t brush) {
  TPictureShape s;
  s.Kind = kind;
  s.Points = std::move(points);
  s.HasBrush = true;
  s.Brush = brush;
  s.Smooth = true;
  return s;
}

TPictureShape Stroke(std::vector<TPicturePoint> points, std::uint32_t pen, double width) {
  TPictureShape s;
  s.Kind = TKind::skPolyline;
  s.Points = std::move(points);
  s.HasPen = true;
  s.Pen = pen;
  s.PenWidth = width;
  s.RoundPen = true;
  s.Smooth = true;
  return s;
}

// A folder in the given colour, the base of the category pictures.
void Folder(TPicture& picture, std::uint32_t colour) {
  picture.push_back(Rect(1, 3, 6, 3, Darker(colour, 160), Darker(colour, 115)));
  // Painted second to cover the lower edge of the tab, which spans y 3 to 6 while the body starts
  // at y 5.
  picture.push_back(Rect(1, 5, 13, 9, Darker(colour, 160), colour));
}

TPicture Root() {
  TPicture picture;
  TPictureShape disc = Filled(TKind::skEllipse, {{1, 1}, {14, 14}}, 0xd84028);
  disc.HasPen = true;
  disc.Pen = 0x8a2010;
  picture.push_back(disc);
  picture.push_back(Filled(TKind::skPolygon, {{6, 4.5}, {6, 11.5}, {11.5, 8}}, 0xffffff));
  return picture;
}

TPicture Downloading() {
  TPicture picture;
  Folder(picture, kFolderYellow);
  picture.push_back(Filled(TKind::skPolygon,
                           {{6.5, 6}, {9.5, 6}, {9.5, 9}, {12, 9}, {8, 13.5}, {4, 9}, {6.5, 9}},
                           0x2060d0));
  return picture;
}

TPicture Downloaded() {
  TPicture picture;
  Folder(picture, kFolderYellow);
  picture.push_back(Stroke({{4.5, 9.5}, {7, 12}, {12, 6.5}}, 0x209030, 2.2));
  return picture;
}

TPicture Deleted() {
  constexpr std::uint32_t kEdge = 0x404858;
  constexpr std::uint32_t kFill = 0xb8c4d4;
  TPicture picture{Rect(3, 5, 10, 10, kEdge, kFill), Rect(2, 3, 12, 2, kEdge, kFill),
                   Rect(6, 1, 4, 2, kEdge, kFill)};
  for (double x : {6.0, 10.0}) {
    TPictureShape line = Stroke({{x, 7}, {x, 13}}, kEdge, 1);
    // Undoes the round, antialiased look that Stroke sets, for crisp one-pixel lines.
    line.RoundPen = false;
    line.Smooth = false;
    picture.push_back(line);
  }
  return picture;
}

TPicture Category() {
  TPicture picture;
  Folder(picture, kFolderYellow);
  return picture;
}

TPicture DeleteMark() {
  return {Stroke({{4, 4}, {12, 12}}, 0xc82020, 2.6), Stroke({{12, 4}, {4, 12}}, 0xc82020, 2.6)};
}

}  // namespace

std::vector<TPicture> TreeImagePictures() {
  // The position here is the image index of the kImage constants, so the order must match them.
  return {Root(), Downloading(), Downloaded(), Deleted(), Category(), DeleteMark()};
}

}  // namespace window
