// dot-window: the smallest program that shows ink: a full-screen window that paints
// a dot at each pointer motion while a button is held. The baseline of the
// pen-to-pixel benchmark (e2e_bench).
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>

#include "platform/qt/dpi_awareness.h"

namespace {

class DotWindow : public QRasterWindow {
 protected:
  void resizeEvent(QResizeEvent*) override {
    image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(QColor(0x12, 0x30, 0x2c));
  }
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.drawImage(event->rect(), image_, event->rect());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QRect dot(event->pos() - QPoint(2, 2), QSize(5, 5));
    QPainter(&image_).fillRect(dot, Qt::white);
    update(dot);
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  DotWindow window;
  window.setTitle("dot-window");
  window.showFullScreen();
  return app.exec();
}
