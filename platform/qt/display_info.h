#pragma once
// The primary screen as the programs measure it: size and work area in device
// pixels, logical DPI (whole dots per inch: Xft.dpi where the desktop sets it, else
// the screen's own) and physical size. Programs ask DisplayInfo::instance(); tests
// install a FakeDisplayInfo. Qt's high-DPI scaling is off in our programs
// (make_dpi_aware), so the sizes Qt reports are the X server's pixels.
#include <QObject>
#include <QRect>
#include <QSizeF>

namespace platform {

class DisplayInfo : public QObject {
  Q_OBJECT
 public:
  // The installed source; the screen-backed one when none was installed. Without a
  // QGuiApplication the screen-backed source answers 1920x1080 at 96 DPI.
  static DisplayInfo* instance();
  // Replaces the source (tests). Not owned; nullptr goes back to the screen.
  static void install(DisplayInfo* source);

  virtual QRect geometry() const = 0;           // whole primary screen
  virtual QRect availableGeometry() const = 0;  // work area (without docks and panels)
  virtual qreal logicalDpiX() const = 0;
  virtual qreal logicalDpiY() const = 0;
  virtual QSizeF physicalSizeMm() const = 0;

  // Logical horizontal DPI / 96.
  qreal dpiScale() const { return logicalDpiX() / 96.0; }

 signals:
  // The screen's size, work area or DPI changed (also when the primary screen
  // itself was replaced).
  void changed();

 protected:
  using QObject::QObject;
};

// A screen the test sets; every setter that changes a value emits changed().
class FakeDisplayInfo : public DisplayInfo {
  Q_OBJECT
 public:
  explicit FakeDisplayInfo(QRect geometry = QRect(0, 0, 1920, 1080), qreal dpi = 96.0,
                           QObject* parent = nullptr);

  QRect geometry() const override { return geometry_; }
  QRect availableGeometry() const override { return available_; }
  qreal logicalDpiX() const override { return dpi_x_; }
  qreal logicalDpiY() const override { return dpi_y_; }
  QSizeF physicalSizeMm() const override { return size_mm_; }

  // Sets the screen; the work area follows unless set apart afterwards.
  void setGeometry(const QRect& geometry);
  void setAvailableGeometry(const QRect& available);
  void setDpi(qreal dpi_x, qreal dpi_y);
  void setDpi(qreal dpi) { setDpi(dpi, dpi); }
  void setPhysicalSizeMm(const QSizeF& size);

 private:
  QRect geometry_;
  QRect available_;
  qreal dpi_x_;
  qreal dpi_y_;
  QSizeF size_mm_;
};

}  // namespace platform
