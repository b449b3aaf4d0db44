// dpi_probe: a Qt program on $DISPLAY that makes itself DPI-aware first, as the
// suite's programs do, then shows a frameless 300x200 window at (100, 100) that the
// window manager leaves alone. Once the window is shown it prints one line and ends:
//
//   aware=1 dpr=1 dpi=192x192 screen=1920x1080 window=100,100,300x200 QT_SCALE_FACTOR=2 ...
//
// dpr is the primary screen's device pixel ratio as Qt gives it, dpi its horizontal
// and vertical logical DPI as the programs read them (platform::DisplayInfo), screen
// its size in Qt's pixels, window the window's place and
// size as the X server has them, and each global scaling variable is shown as this
// process holds it once its application object exists ("-" when unset): what the
// programs it starts inherit. Exit status 1 when the window did not show within 5 s.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"

namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "-";
}

}  // namespace

int main(int argc, char** argv) {
  const bool aware = platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  QRasterWindow window;
  window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  window.setGeometry(100, 100, 300, 200);
  window.show();
  QElapsedTimer waited;
  waited.start();
  while (!window.isExposed() && waited.elapsed() < 5000) app.processEvents(QEventLoop::AllEvents, 50);
  if (!window.isExposed()) return 1;

  // The window as the server has it.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  xcb_translate_coordinates_reply_t* place =
      geometry ? xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr)
               : nullptr;
  if (!place) return 1;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const platform::DisplayInfo* display = platform::DisplayInfo::instance();
  std::printf("aware=%d dpr=%g dpi=%gx%g screen=%dx%d window=%d,%d,%dx%d QT_SCALE_FACTOR=%s QT_DEVICE_PIXEL_RATIO=%s\n",
              aware ? 1 : 0, screen->devicePixelRatio(), display->logicalDpiX(), display->logicalDpiY(),
              screen->geometry().width(),
              screen->geometry().height(), place->dst_x, place->dst_y, geometry->width, geometry->height,
              env("QT_SCALE_FACTOR"), env("QT_DEVICE_PIXEL_RATIO"));
  std::free(place);
  std::free(geometry);
  xcb_disconnect(c);
  return 0;
}
