#include "apps/spotlight/tools/guide_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace spotlight {

QImage guideFrame(int index) {
  QImage frame(kGuideFrameWidth, kGuideFrameHeight, QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  QPainter p(&frame);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(20, 24, 32, 215));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(frame.rect().adjusted(2, 2, -2, -2), 24, 24);

  // The rectangle grows from its top left corner over the first 40 frames, then stays.
  const double t = std::min(1.0, index / 40.0);
  const QPointF from(180, 150);
  const QPointF to(from.x() + 360 * t, from.y() + 210 * t);
  p.setBrush(QColor(255, 255, 255, 40));
  p.setPen(QPen(QColor(255, 255, 255), 4));
  p.drawRect(QRectF(from, to));

  // The hand: a fingertip circle with a short trail.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 196, 64));
  p.drawEllipse(to, 18, 18);
  p.setBrush(QColor(255, 196, 64, 90));
  p.drawEllipse(to, 30, 30);

  p.setPen(QColor(255, 255, 255));
  QFont font(QStringLiteral("微软雅黑"));
  font.setPixelSize(30);
  p.setFont(font);
  p.drawText(QRect(0, 420, kGuideFrameWidth, 80), Qt::AlignCenter,
             QStringLiteral("拖动画出聚焦区域"));
  return frame;
}

bool writeGuideSheet(const QString& path) {
  QImage sheet(kGuideFrameWidth * kGuideColumns, kGuideFrameHeight * kGuideRows,
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QPainter p(&sheet);
  for (int i = 0; i < kGuideColumns * kGuideRows; ++i)
    p.drawImage((i % kGuideColumns) * kGuideFrameWidth, (i / kGuideColumns) * kGuideFrameHeight,
                guideFrame(i));
  p.end();
  QDir().mkpath(QFileInfo(path).path());
  return sheet.save(path);
}

}  // namespace spotlight
