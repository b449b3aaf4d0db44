#include "apps/spotlight/skinwin/image_attr.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace skinwin {

bool parseLtrb(const QString& text, QRect* rect) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return false;
  }
  *rect = QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
  return true;
}

ImageAttr ImageAttr::parse(const QString& text) {
  ImageAttr attr;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return attr;
  if (!trimmed.contains(QLatin1Char('='))) {
    attr.file = trimmed;
    return attr;
  }
  // key='value' pairs separated by blanks; values may hold blanks.
  int i = 0;
  const int n = trimmed.size();
  while (i < n) {
    while (i < n && trimmed[i].isSpace()) ++i;
    const int eq = trimmed.indexOf(QLatin1Char('='), i);
    if (eq < 0) break;
    const QString key = trimmed.mid(i, eq - i).trimmed();
    int start = eq + 1;
    QString value;
    if (start < n && (trimmed[start] == QLatin1Char('\'') || trimmed[start] == QLatin1Char('"'))) {
      const QChar quote = trimmed[start];
      const int end = trimmed.indexOf(quote, start + 1);
      if (end < 0) return ImageAttr();
      value = trimmed.mid(start + 1, end - start - 1);
      i = end + 1;
    } else {
      int end = start;
      while (end < n && !trimmed[end].isSpace()) ++end;
      value = trimmed.mid(start, end - start);
      i = end;
    }
    if (key == QLatin1String("file")) {
      attr.file = value;
    } else if (key == QLatin1String("source")) {
      if (!parseLtrb(value, &attr.source)) return ImageAttr();
    } else if (key == QLatin1String("dest")) {
      if (!parseLtrb(value, &attr.dest)) return ImageAttr();
    } else if (key == QLatin1String("fade")) {
      bool ok = false;
      const int fade = value.toInt(&ok);
      if (!ok) return ImageAttr();
      attr.fade = qBound(0, fade, 255);
    }
  }
  return attr;
}

void drawImage(QPainter& painter, const QImage& image, const ImageAttr& attr,
               const QRect& control) {
  if (image.isNull() || attr.fade <= 0) return;
  QRect source = image.rect();
  if (!attr.source.isNull()) source = attr.source.intersected(image.rect());
  if (source.isEmpty()) return;
  const QRect target = attr.dest.isNull() ? control : attr.dest.translated(control.topLeft());
  if (target.isEmpty()) return;
  const qreal old = painter.opacity();
  painter.setOpacity(old * attr.fade / 255.0);
  painter.drawImage(target, image, source);
  painter.setOpacity(old);
}

}  // namespace skinwin
