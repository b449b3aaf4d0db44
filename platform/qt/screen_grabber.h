#pragma once
// A picture of the whole screen as it is shown. Programs ask ScreenGrabber::instance();
// offscreen tests install a FakeScreenGrabber.
#include <QImage>

#include <cstdint>
#include <thread>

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

// For a program whose first grab comes at the end of a slow start (the focus tool
// pictures the screen before its window first shows): reads the screen at once, on a
// thread of its own (before the application object exists, while the program has no
// window on the screen), and hands that picture to the first grab() made within
// `freshMs` of it. Every other grab reads the screen again. Installed for the
// program's life; the thread ends with the object.
class ScreenGrabAhead : public ScreenGrabber {
 public:
  explicit ScreenGrabAhead(int freshMs);
  ~ScreenGrabAhead() override;
  ScreenGrabAhead(const ScreenGrabAhead&) = delete;
  ScreenGrabAhead& operator=(const ScreenGrabAhead&) = delete;
  QImage grab() override;

 private:
  const int freshMs_;
  std::thread reader_;
  QImage picture_;            // set by the reader; null when the screen could not be read
  std::int64_t takenAtMs_ = 0;
  bool handed_ = false;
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
