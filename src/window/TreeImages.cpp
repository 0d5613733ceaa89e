// Tree and menu pictures, painted at 16 x 16 pixels.
#include "window/TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace window {

namespace {

constexpr int kSize = 16;

QPixmap Canvas() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A folder in the given colour, the base of the category pictures.
void Folder(QPainter& p, QColor colour) {
  p.setPen(colour.darker(160));
  p.setBrush(colour.darker(115));
  p.drawRect(1, 3, 6, 3);
  p.setBrush(colour);
  p.drawRect(1, 5, 13, 9);
}

QPixmap Root() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x8a, 0x20, 0x10));
  p.setBrush(QColor(0xd8, 0x40, 0x28));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const QPointF tri[3] = {QPointF(6, 4.5), QPointF(6, 11.5), QPointF(11.5, 8)};
  p.drawPolygon(tri, 3);
  return pixmap;
}

QPixmap Arrow(QColor folder, QColor arrow) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  Folder(p, folder);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(arrow);
  const QPointF shape[7] = {QPointF(6.5, 6),  QPointF(9.5, 6), QPointF(9.5, 9), QPointF(12, 9),
                            QPointF(8, 13.5), QPointF(4, 9),   QPointF(6.5, 9)};
  p.drawPolygon(shape, 7);
  return pixmap;
}

QPixmap Tick() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  Folder(p, QColor(0xf0, 0xc8, 0x50));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path;
  path.moveTo(4.5, 9.5);
  path.lineTo(7, 12);
  path.lineTo(12, 6.5);
  p.drawPath(path);
  return pixmap;
}

QPixmap Bin() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(QColor(0x40, 0x48, 0x58));
  p.setBrush(QColor(0xb8, 0xc4, 0xd4));
  p.drawRect(3, 5, 10, 10);
  p.drawRect(2, 3, 12, 2);
  p.drawRect(6, 1, 4, 2);
  p.drawLine(6, 7, 6, 13);
  p.drawLine(10, 7, 10, 13);
  return pixmap;
}

QPixmap Category() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  Folder(p, QColor(0xf0, 0xc8, 0x50));
  return pixmap;
}

QPixmap DeleteMark() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xc8, 0x20, 0x20), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
  return pixmap;
}

}  // namespace

std::vector<QIcon> MakeTreeImages() {
  return {QIcon(Root()),     QIcon(Arrow(QColor(0xf0, 0xc8, 0x50), QColor(0x20, 0x60, 0xd0))),
          QIcon(Tick()),     QIcon(Bin()),
          QIcon(Category()), QIcon(DeleteMark())};
}

}  // namespace window
