#include "testsupport/window_input.h"

#include "common/qt/pointer_guard.h"

#include <QCoreApplication>
#include <QTabletEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace testsupport {
namespace {

QTouchDevice* touchScreen() {
  static QTouchDevice* made = QTest::createTouchDevice();
  return made;
}

// The window system's time of the next event, for every input of the process.
ulong nextTime() {
  static ulong time = 1000;
  return time += 5;
}

}  // namespace

WindowInput::WindowInput(QWidget* widget)
    : widget_(widget),
      window_(widget->window()->windowHandle()),
      touch_(std::make_unique<QTest::QTouchEventSequence>(QTest::touchEvent(window_, touchScreen(), false))) {
  QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
}

WindowInput::WindowInput(QWindow* window)
    : window_(window),
      touch_(std::make_unique<QTest::QTouchEventSequence>(QTest::touchEvent(window_, touchScreen(), false))) {
  QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
}

WindowInput::~WindowInput() = default;

QPointF WindowInput::local(QPoint at) const { return widget_ ? widget_->mapTo(widget_->window(), at) : at; }

QPoint WindowInput::global(QPoint at) const { return widget_ ? widget_->mapToGlobal(at) : window_->mapToGlobal(at); }

void WindowInput::mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QWindowSystemInterface::handleMouseEvent(window_, nextTime(), local(at), global(at), held, button,
                                           type);
  QCoreApplication::processEvents();
}

void WindowInput::pen(QPoint at, Qt::MouseButtons held) {
  const qreal pressure = held & Qt::LeftButton ? 0.5 : 0.0;
  QWindowSystemInterface::handleTabletEvent(window_, nextTime(), local(at), global(at),
                                            QTabletEvent::Stylus, QTabletEvent::Pen, held, pressure, 0, 0, 0, 0, 0, 1);
  QCoreApplication::processEvents();
}

void WindowInput::penTap(QPoint at) {
  pen(at, Qt::NoButton);
  pen(at, Qt::LeftButton);
  pen(at, Qt::NoButton);
}

void WindowInput::penLeaves() {
  QWindowSystemInterface::handleTabletLeaveProximityEvent(nextTime(), QTabletEvent::Stylus, QTabletEvent::Pen, 1);
  QCoreApplication::processEvents();
}

bool WindowInput::penAway() {
  penLeaves();
  return QTest::qWaitFor([] { return !PointerGuard::install()->penNear(); }, 2 * PointerGuard::kPalmMs + 1000);
}

void WindowInput::touch(const std::vector<Finger>& fingers) {
  for (const Finger& f : fingers) {
    const QPoint at = local(f.at).toPoint();
    switch (f.state) {
      case Qt::TouchPointPressed: touch_->press(f.id, at, window_); break;
      case Qt::TouchPointMoved: touch_->move(f.id, at, window_); break;
      case Qt::TouchPointReleased: touch_->release(f.id, at, window_); break;
      default: touch_->stationary(f.id); break;
    }
  }
  touch_->commit();
}

void WindowInput::cancelTouch() {
  QWindowSystemInterface::handleTouchCancelEvent(window_, touchScreen());
  QCoreApplication::processEvents();
}

void WindowInput::fingerTap(QPoint at) {
  touch({{1, at, Qt::TouchPointPressed}});
  touch({{1, at, Qt::TouchPointReleased}});
}

}  // namespace testsupport
