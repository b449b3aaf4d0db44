#pragma once
// A picture of the whole screen as it is shown. Programs ask ScreenGrabber::instance();
// offscreen tests install a FakeScreenGrabber.
#include <QImage>

namespace platform {

class ScreenGrabber {
 public:
  virtual ~ScreenGrabber() = default;
  // The installed grabber; the screen-backed one when none was installed.
  static ScreenGrabber* instance();
  // Replaces it (tests). Not owned; nullptr goes back to the screen.
  static void install(ScreenGrabber* grabber);

  // The primary screen's pixels; a null image when there is no screen to read.
  virtual QImage grab() = 0;
};

// Hands out the image the test set and counts the grabs.
class FakeScreenGrabber : public ScreenGrabber {
 public:
  explicit FakeScreenGrabber(QImage image = QImage()) : image_(std::move(image)) {}
  void setImage(const QImage& image) { image_ = image; }
  int grabs() const { return grabs_; }
  QImage grab() override {
    ++grabs_;
    return image_;
  }

 private:
  QImage image_;
  int grabs_ = 0;
};

}  // namespace platform
