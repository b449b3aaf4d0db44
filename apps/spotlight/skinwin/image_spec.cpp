#include "apps/spotlight/skinwin/image_spec.h"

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

ImageSpec ImageSpec::parse(const QString& text) {
  ImageSpec spec;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return spec;
  if (!trimmed.contains(QLatin1Char('='))) {
    spec.file = trimmed;
    return spec;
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
      if (end < 0) return ImageSpec();
      value = trimmed.mid(start + 1, end - start - 1);
      i = end + 1;
    } else {
      int end = start;
      while (end < n && !trimmed[end].isSpace()) ++end;
      value = trimmed.mid(start, end - start);
      i = end;
    }
    if (key == QLatin1String("file")) {
      spec.file = value;
    } else if (key == QLatin1String("source")) {
      if (!parseLtrb(value, &spec.source)) return ImageSpec();
    } else if (key == QLatin1String("dest")) {
      if (!parseLtrb(value, &spec.dest)) return ImageSpec();
    } else if (key == QLatin1String("fade")) {
      bool ok = false;
      const int fade = value.toInt(&ok);
      if (!ok) return ImageSpec();
      spec.fade = qBound(0, fade, 255);
    }
  }
  return spec;
}

void drawImage(QPainter& painter, const QImage& image, const ImageSpec& spec,
               const QRect& control) {
  if (image.isNull() || spec.fade <= 0) return;
  QRect source = image.rect();
  if (!spec.source.isNull()) source = spec.source.intersected(image.rect());
  if (source.isEmpty()) return;
  const QRect target = spec.dest.isNull() ? control : spec.dest.translated(control.topLeft());
  if (target.isEmpty()) return;
  const qreal old = painter.opacity();
  painter.setOpacity(old * spec.fade / 255.0);
  painter.drawImage(target, image, source);
  painter.setOpacity(old);
}

}  // namespace skinwin
