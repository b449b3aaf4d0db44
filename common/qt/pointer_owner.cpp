#include "common/qt/pointer_owner.h"

#include "common/qt/pointer_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

PointerOwner::PointerOwner(QWidget* surface, std::function<void()> endStroke, std::function<void()> withdrawTouch)
    : surface_(surface),
      endStroke_(std::move(endStroke)),
      withdrawTouch_(std::move(withdrawTouch)),
      guard_(PointerGuard::install()) {
  // (The pen's proximity is the application's news, not a widget's.)
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PointerOwner::~PointerOwner() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool PointerOwner::press(Pointer pointer) {
  if (pointer == Pointer::Pen) guard_->heardPen();
  // A hand on the glass, however long the pen has rested still.
  if (pointer == Pointer::Finger && (owner_ == Pointer::Pen || penNear())) return false;
  if (owner_ != Pointer::None && owner_ != pointer) {
    if (pointer == Pointer::Pen && owner_ == Pointer::Finger) withdrawTouch();
    else if (lastHeard_.elapsed() < kSilentMs) return false;
    else endWithoutLift();
  }
  owner_ = pointer;
  lastHeard_.start();
  return true;
}

bool PointerOwner::owns(Pointer pointer) {
  if (pointer == Pointer::Pen) guard_->heardPen();
  if (owner_ == Pointer::None || owner_ != pointer) return false;
  lastHeard_.start();
  return true;
}

bool PointerOwner::penNear() const { return guard_->penNear(); }

void PointerOwner::withdrawTouch() {
  if (withdrawTouch_) withdrawTouch_();
  else if (endStroke_) endStroke_();
  owner_ = Pointer::None;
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
