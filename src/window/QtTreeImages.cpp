// Tree and menu pictures painted with QPainter at 16 x 16 pixels.
#include "window/QtTreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace window {

namespace {

// Turns toolkit-free shape descriptions into icons: each picture gets a transparent pixmap, on
// which its shapes are painted in list order, later ones over earlier ones. Every shape sets its
// own pen, brush and smoothing, so nothing carries over from the one before.
QColor Colour(std::uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                static_cast<int>(rgb & 0xff));
}

void Paint(QPainter& p, const TPictureShape& shape) {
  using TKind = TPictureShape::TKind;
  p.setRenderHint(QPainter::Antialiasing, shape.Smooth);
  if (shape.HasPen) {
    QPen pen(Colour(shape.Pen), shape.PenWidth);
    if (shape.RoundPen) {
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
    }
    p.setPen(pen);
  } else {
    p.setPen(Qt::NoPen);
  }
  p.setBrush(shape.HasBrush ? QBrush(Colour(shape.Brush)) : QBrush(Qt::NoBrush));
  QPolygonF points;
  for (const TPicturePoint& point : shape.Points) points << QPointF(point.X, point.Y);
  switch (shape.Kind) {
    case TKind::skRect:
      // The second point holds width and height, not a corner: (2,3) and (10,8) span x 2 to 12 and
      // y 3 to 11.
      p.drawRect(QRectF(points[0], QSizeF(points[1].x(), points[1].y())));
      break;
    case TKind::skEllipse:
      p.drawEllipse(QRectF(points[0], QSizeF(points[1].x(), points[1].y())));
      break;
    case TKind::skPolygon:
      p.drawPolygon(points);
      break;
    case TKind::skPolyline: {
      QPainterPath path;
      path.addPolygon(points);
      // An open path would otherwise be filled as if it were closed.
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
      break;
    }
  }
}

}  // namespace

std::vector<QIcon> MakeTreeImages() {
  std::vector<QIcon> icons;
  for (const TPicture& picture : TreeImagePictures()) {
    QPixmap pixmap(kTreeImageSize, kTreeImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (const TPictureShape& shape : picture) Paint(p, shape);
    // Painting has to end before the icon copies the pixmap.
    p.end();
    icons.emplace_back(pixmap);
  }
  return icons;
}

}  // namespace window
