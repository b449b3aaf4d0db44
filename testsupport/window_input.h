#pragma once
// Pointer input for a widget, handed to this process's Qt the way a platform plugin
// hands it over (QWindowSystemInterface): the mouse as mouse events, the pen as tablet
// events, fingers as touch events. As with the X plugin, the platform makes no mouse
// event of a tablet event: Qt makes one of a tablet event no widget takes.
// Positions are the widget's own (the window's, for a window of its own such as Qt
// Quick's); every call returns once Qt has delivered what it sent. All inputs of the
// process share one clock, as the window system's events do.
#include <QEvent>
#include <QPoint>
#include <QTouchEvent>

#include <memory>
#include <vector>

class QWidget;
class QWindow;
namespace QTest {
class QTouchEventSequence;
}

namespace testsupport {

class WindowInput {
 public:
  explicit WindowInput(QWidget* widget);
  explicit WindowInput(QWindow* window);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // The mouse at `at`, with `held` down after the event; `type` a press or release of
  // `button`, or a motion (`button` none).
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held);
  // The pen at `at` with `held` down: the tip (Qt::LeftButton, pressing on the glass),
  // a side button (Qt::MiddleButton, Qt::RightButton); none, hovering. Qt makes a press
  // or a release of a button that went down or up since the pen's last event, else a
  // motion.
  void pen(QPoint at, Qt::MouseButtons held);
  void penLeaves();
  // The pen's tap at `at`: hovering there, the tip down and up.
  void penTap(QPoint at);
  // The pen off the tablet and gone longer than a palm's time, as the program's
  // pointer guard hears it (this program's events and the screen's): a touch is no
  // palm then. A case calls it first, whatever pen an earlier case left. False when
  // the pen is still near after a second and a half.
  bool penAway();

  // One touch event: each finger by id, pressed, moved, stationary or released.
  struct Finger {
    int id;
    QPoint at;
    Qt::TouchPointState state;
  };
  void touch(const std::vector<Finger>& fingers);
  void cancelTouch();
  // One finger's tap at `at`.
  void fingerTap(QPoint at);

 private:
  QPointF local(QPoint at) const;  // in the window

  QPoint global(QPoint at) const;

  QWidget* widget_ = nullptr;  // (null: positions are the window's)
  QWindow* window_;
  // One sequence for all touch events, so that a stationary finger keeps its place.
  std::unique_ptr<QTest::QTouchEventSequence> touch_;
};

}  // namespace testsupport
