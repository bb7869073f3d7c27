// Drawn in code rather than shipped as an image: a small identity card with a person, three
// lines of code and the Italian colours.
#include "ui/icon.h"

#include <QPainter>
#include <QPainterPath>

namespace zet::ui {

QPixmap ZetPixmap() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);

  // The card.
  p.setPen(QPen(QColor(60, 60, 70), 1.0));
  p.setBrush(QColor(246, 243, 232));
  p.drawRoundedRect(QRectF(1.5, 4.5, 29, 23), 3, 3);

  // The person.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 70, 130));
  p.drawEllipse(QPointF(9.5, 11.5), 3.2, 3.2);
  QPainterPath shoulders;
  shoulders.moveTo(3.5, 21.0);
  shoulders.cubicTo(3.5, 14.5, 15.5, 14.5, 15.5, 21.0);
  shoulders.closeSubpath();
  p.drawPath(shoulders);

  // Three lines of code.
  p.setPen(QPen(QColor(30, 30, 30), 2.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(18, 10), QPointF(28, 10));
  p.drawLine(QPointF(18, 14.5), QPointF(28, 14.5));
  p.drawLine(QPointF(18, 19), QPointF(25, 19));

  // Green, white and red along the bottom edge.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 146, 70));
  p.drawRect(QRectF(2, 22.5, 9.33, 4.5));
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(QRectF(11.33, 22.5, 9.34, 4.5));
  p.setBrush(QColor(206, 43, 55));
  p.drawRect(QRectF(20.67, 22.5, 9.33, 4.5));

  // The frame again, over the colours.
  p.setPen(QPen(QColor(60, 60, 70), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1.5, 4.5, 29, 23), 3, 3);
  return pixmap;
}

QIcon ZetIcon() { return QIcon(ZetPixmap()); }

}  // namespace zet::ui
