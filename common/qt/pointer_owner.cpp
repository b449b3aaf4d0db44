#include "common/qt/pointer_owner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

PointerOwner::PointerOwner(QWidget* surface, std::function<void()> endStroke)
    : surface_(surface), endStroke_(std::move(endStroke)) {
  // (The pen's proximity is the application's news, not a widget's.)
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PointerOwner::~PointerOwner() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool PointerOwner::press(Pointer pointer) {
  if (owner_ != Pointer::None && owner_ != pointer) {
    if (lastHeard_.elapsed() < kSilentMs) return false;
    endWithoutLift();
  }
  owner_ = pointer;
  lastHeard_.start();
  return true;
}

bool PointerOwner::owns(Pointer pointer) {
  if (owner_ == Pointer::None || owner_ != pointer) return false;
  lastHeard_.start();
  return true;
}

void PointerOwner::endWithoutLift() {
  if (owner_ == Pointer::None) return;
  if (endStroke_) endStroke_();
  owner_ = Pointer::None;
}

bool PointerOwner::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Hide:
    case QEvent::WindowBlocked:
      if (watched == surface_) endWithoutLift();
      break;
    case QEvent::Show:
      // A popup of the program's takes every pointer's input until it closes.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup) endWithoutLift();
      break;
    case QEvent::TabletLeaveProximity:
      if (owner_ == Pointer::Pen) endWithoutLift();
      break;
    default: break;
  }
  return false;
}
