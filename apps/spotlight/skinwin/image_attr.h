#pragma once
// An image attribute of a skin: a bare file name, or
//   file='focus/guide.png' source='0,0,720,540' dest='10,10,730,550' fade='118'
// source: the part of the picture (l,t,r,b; clipped to it), dest: where in the control
// (l,t,r,b relative to the control's top left), fade: opacity 0..255.
#include <QRect>
#include <QString>

class QImage;
class QPainter;

namespace skinwin {

struct ImageAttr {
  QString file;
  QRect source;  // null: the whole picture
  QRect dest;    // null: the whole control
  int fade = 255;

  bool empty() const { return file.isEmpty(); }
  // An empty one for an empty or malformed text.
  static ImageAttr parse(const QString& text);
};

// Draws the picture as the attribute says into the control's rectangle. Nothing when the
// picture is null or the clipped source is empty.
void drawImage(QPainter& painter, const QImage& image, const ImageAttr& attr,
               const QRect& control);

// "l,t,r,b" as a rectangle; false unless four integers.
bool parseLtrb(const QString& text, QRect* rect);

}  // namespace skinwin
