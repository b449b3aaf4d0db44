#include "platform/qt/screen_grabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <atomic>
#include <memory>

#include "platform/clock.h"
#include "platform/qt/large_image.h"
#include "platform/thread.h"
#include "platform/x11/root_image.h"
#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

// The root's pixels in an image of their own (on large pages where the kernel allows);
// a null image when unreadable.
QImage rootImage(x11::Connection& x) {
  QImage image;
  const bool read = read_root_pixels(x, [&image](int width, int height, int* stride) -> std::uint8_t* {
    image = large_image(QSize(width, height), QImage::Format_RGB32);
    *stride = static_cast<int>(image.bytesPerLine());
    return image.isNull() ? nullptr : image.bits();
  });
  return read ? image : QImage();
}

class QScreenGrabber : public ScreenGrabber {
 public:
  QImage grab() override {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QImage();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QImage();
    // On X11 the root's pixels straight into one image: Qt's own grab makes two more
    // screen-size buffers on the way (a pixmap on the server, a reply here).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      x11::Connection x;
      if (QImage root = rootImage(x); !root.isNull()) return root;
    }
    return screen->grabWindow(0).toImage();  // 0: the root window, all of it
  }
};

std::atomic<ScreenGrabber*> g_installed{nullptr};

QScreenGrabber& screenGrabber() {
  static QScreenGrabber screen;
  return screen;
}

}  // namespace

ScreenGrabber* ScreenGrabber::instance() {
  ScreenGrabber* installed = g_installed.load();
  return installed ? installed : &screenGrabber();
}

ScreenGrabAhead::ScreenGrabAhead(int freshMs) : freshMs_(freshMs) {
  // Opened here, before the GUI opens its own: see read_root_pixels.
  auto display = std::make_shared<x11::Connection>();
  reader_ = start_thread([this, display] {
    picture_ = rootImage(*display);
    takenAtMs_ = monotonic_ms();
  });
}

ScreenGrabAhead::~ScreenGrabAhead() {
  if (reader_.joinable()) reader_.join();
}

QImage ScreenGrabAhead::grab() {
  if (reader_.joinable()) reader_.join();
  if (!handed_ && !picture_.isNull() && monotonic_ms() - takenAtMs_ <= freshMs_) {
    handed_ = true;
    QImage picture;
    picture.swap(picture_);
    return picture;
  }
  picture_ = QImage();
  return screenGrabber().grab();
}

void ScreenGrabber::install(ScreenGrabber* grabber) { g_installed = grabber; }

}  // namespace platform
