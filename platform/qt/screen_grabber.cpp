#include "platform/qt/screen_grabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <atomic>

namespace platform {
namespace {

class QScreenGrabber : public ScreenGrabber {
 public:
  QImage grab() override {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QImage();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QImage();
    return screen->grabWindow(0).toImage();  // 0: the root window, all of it
  }
};

std::atomic<ScreenGrabber*> g_installed{nullptr};

}  // namespace

ScreenGrabber* ScreenGrabber::instance() {
  static QScreenGrabber screen;
  ScreenGrabber* installed = g_installed.load();
  return installed ? installed : &screen;
}

void ScreenGrabber::install(ScreenGrabber* grabber) { g_installed = grabber; }

}  // namespace platform
