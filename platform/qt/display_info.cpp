#include "platform/qt/display_info.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace platform {
namespace {

// The primary QScreen, followed across screen changes.
class ScreenDisplayInfo : public DisplayInfo {
 public:
  ScreenDisplayInfo() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        watch(screen);
        emit changed();
      });
      watch(QGuiApplication::primaryScreen());
    }
  }

  QRect geometry() const override {
    const QScreen* s = screen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
  }
  QRect availableGeometry() const override {
    const QScreen* s = screen();
    return s ? s->availableGeometry() : geometry();
  }
  // Whole dots per inch, as a desktop sets them: without Xft.dpi Qt takes the screen's
  // own from its size in whole millimetres, which puts the two axes a fraction apart
  // (1080 pixels at 192 DPI read as 191.83), and the programs take equal axes for one
  // resolution.
  qreal logicalDpiX() const override {
    const QScreen* s = screen();
    return s ? qRound(s->logicalDotsPerInchX()) : 96.0;
  }
  qreal logicalDpiY() const override {
    const QScreen* s = screen();
    return s ? qRound(s->logicalDotsPerInchY()) : 96.0;
  }
  QSizeF physicalSizeMm() const override {
    const QScreen* s = screen();
    return s ? s->physicalSize() : QSizeF(508.0, 285.75);
  }

 private:
  static QScreen* screen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
  }

  void watch(QScreen* screen) {
    if (watched_) disconnect(watched_, nullptr, this, nullptr);
    watched_ = screen;
    if (!screen) return;
    connect(screen, &QScreen::geometryChanged, this, &DisplayInfo::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &DisplayInfo::changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &DisplayInfo::changed);
  }

  QPointer<QScreen> watched_;
};

DisplayInfo* g_installed = nullptr;

}  // namespace

DisplayInfo* DisplayInfo::instance() {
  if (g_installed) return g_installed;
  static ScreenDisplayInfo* screen = new ScreenDisplayInfo;  // lives for the process
  return screen;
}

void DisplayInfo::install(DisplayInfo* source) { g_installed = source; }

FakeDisplayInfo::FakeDisplayInfo(QRect geometry, qreal dpi, QObject* parent)
    : DisplayInfo(parent),
      geometry_(geometry),
      available_(geometry),
      dpi_x_(dpi),
      dpi_y_(dpi),
      size_mm_(geometry.width() * 25.4 / dpi, geometry.height() * 25.4 / dpi) {}

void FakeDisplayInfo::setGeometry(const QRect& geometry) {
  geometry_ = geometry;
  available_ = geometry;
  emit changed();
}

void FakeDisplayInfo::setAvailableGeometry(const QRect& available) {
  available_ = available;
  emit changed();
}

void FakeDisplayInfo::setDpi(qreal dpi_x, qreal dpi_y) {
  dpi_x_ = dpi_x;
  dpi_y_ = dpi_y;
  emit changed();
}

void FakeDisplayInfo::setPhysicalSizeMm(const QSizeF& size) {
  size_mm_ = size;
  emit changed();
}

}  // namespace platform
