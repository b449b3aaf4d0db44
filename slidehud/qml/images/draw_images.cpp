// Draws the overlay pages' images into the folder given as the only argument.
// The PNGs beside this file were made with it; run it again after changing a drawing:
//   cmake --build build --target slidehud_draw_images && build/bin/slidehud_draw_images slidehud/qml/images
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>

#include "platform/qt/dpi_awareness.h"

namespace {

const QColor kPanel("#ffffff");
const QColor kBorder("#d9dee8");
const QColor kHover("#eef2f8");
const QColor kPressed("#dde4ef");
const QColor kRed("#ff6f6f");
const QColor kGrey("#737a87");
const QColor kBlue("#4899fe");

QString g_dir;

void save(const QString& name, int w, int h, const std::function<void(QPainter&)>& draw) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  p.end();
  const QString path = QDir(g_dir).filePath(name);
  if (!image.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A rounded white panel with a thin border.
void panel(QPainter& p, QRectF r, const QColor& fill, qreal radius = 16) {
  p.setPen(QPen(kBorder, 2));
  p.setBrush(fill);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
}

void exitIcon(QPainter& p, QRectF box, bool mirrored) {
  p.save();
  if (mirrored) {
    p.translate(box.center().x() * 2, 0);
    p.scale(-1, 1);
  }
  QPen pen(kRed, box.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal u = box.width() / 10;
  // door frame open on the left, arrow leaving to the left
  QPainterPath frame;
  frame.moveTo(box.left() + 4 * u, box.top() + 1.5 * u);
  frame.lineTo(box.right() - 1.5 * u, box.top() + 1.5 * u);
  frame.lineTo(box.right() - 1.5 * u, box.bottom() - 1.5 * u);
  frame.lineTo(box.left() + 4 * u, box.bottom() - 1.5 * u);
  p.drawPath(frame);
  const qreal cy = box.center().y();
  p.drawLine(QPointF(box.left() + 1 * u, cy), QPointF(box.left() + 6.5 * u, cy));
  p.drawLine(QPointF(box.left() + 1 * u, cy), QPointF(box.left() + 3 * u, cy - 2 * u));
  p.drawLine(QPointF(box.left() + 1 * u, cy), QPointF(box.left() + 3 * u, cy + 2 * u));
  p.restore();
}

void swapIcon(QPainter& p, QRectF box) {
  QPen pen(kGrey, box.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const qreal u = box.width() / 10;
  const qreal y1 = box.top() + 3.5 * u, y2 = box.top() + 6.5 * u;
  p.drawLine(QPointF(box.left() + 1 * u, y1), QPointF(box.right() - 1 * u, y1));
  p.drawLine(QPointF(box.right() - 1 * u, y1), QPointF(box.right() - 3 * u, y1 - 2 * u));
  p.drawLine(QPointF(box.right() - 1 * u, y2), QPointF(box.left() + 1 * u, y2));
  p.drawLine(QPointF(box.left() + 1 * u, y2), QPointF(box.left() + 3 * u, y2 + 2 * u));
}

void chevron(QPainter& p, QRectF box, bool right) {
  QPen pen(kGrey, box.width() / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const qreal u = box.width() / 10;
  const qreal tipX = right ? box.right() - 3.5 * u : box.left() + 3.5 * u;
  const qreal backX = right ? box.left() + 3.5 * u : box.right() - 3.5 * u;
  p.drawLine(QPointF(backX, box.top() + 2 * u), QPointF(tipX, box.center().y()));
  p.drawLine(QPointF(tipX, box.center().y()), QPointF(backX, box.bottom() - 2 * u));
}

}  // namespace

int main(int argc, char** argv) {
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  g_dir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_dir);

  // end-show button, 94 x 86 units drawn at twice the size
  const QRectF goback(0, 0, 188, 172);
  const struct { const char* name; QColor fill; } left[] = {
      {"gobackbgl.png", kPanel}, {"gobackbglhover.png", kHover}, {"gobackbglclick.png", kPressed}};
  for (const auto& l : left) save(l.name, 188, 172, [&](QPainter& p) { panel(p, goback, l.fill); });
  const struct { const char* name; QColor fill; } right[] = {
      {"结束放映右@2x.png", kPanel}, {"结束放映右-hover@2x.png", kHover}, {"结束放映右 点击@2x.png", kPressed}};
  for (const auto& r : right) save(r.name, 188, 172, [&](QPainter& p) { panel(p, goback, r.fill); });
  save("gobackl.png", 64, 64, [](QPainter& p) { exitIcon(p, QRectF(0, 0, 64, 64), false); });
  save("结束放映icon 拷贝@2x.png", 64, 64, [](QPainter& p) { exitIcon(p, QRectF(0, 0, 64, 64), true); });

  // switch-side button, 86 x 86 units
  save("exchbg.png", 172, 172, [](QPainter& p) { panel(p, QRectF(0, 0, 172, 172), kPanel); });
  save("excgbg_hover.png", 172, 172, [](QPainter& p) { panel(p, QRectF(0, 0, 172, 172), kHover); });
  save("exch.png", 64, 64, [](QPainter& p) { swapIcon(p, QRectF(0, 0, 64, 64)); });

  // page control, 246 x 86 units; the body leaves a 6-unit margin on the screen-edge side
  save("pagectlr.png", 492, 172, [](QPainter& p) { panel(p, QRectF(12, 0, 480, 172), kPanel); });
  save("pagectll.png", 492, 172, [](QPainter& p) { panel(p, QRectF(0, 0, 480, 172), kPanel); });
  save("l.png", 48, 48, [](QPainter& p) { chevron(p, QRectF(0, 0, 48, 48), false); });
  save("r.png", 48, 48, [](QPainter& p) { chevron(p, QRectF(0, 0, 48, 48), true); });

  // thumbnail strip, 246 units wide; stretched vertically by a border image
  save("preview_bg.png", 492, 240, [](QPainter& p) { panel(p, QRectF(12, 0, 480, 240), kPanel, 24); });
  save("preview_bg2.png", 492, 240, [](QPainter& p) { panel(p, QRectF(0, 0, 480, 240), kPanel, 24); });
  save("clickOk.png", 40, 40, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0, 0, 40, 40));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(10, 21), QPointF(17, 28));
    p.drawLine(QPointF(17, 28), QPointF(30, 13));
  });
  return 0;
}
