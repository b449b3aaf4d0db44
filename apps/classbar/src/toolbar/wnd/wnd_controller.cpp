#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"

#include <QEvent>

namespace {

PenEraserState overlayStart() {
  PenEraserState s;
  s.color = 0xFF1C1C;
  s.colorWeb = "#ff1c1c";
  return s;
}

// Constructed before main() on the main thread: the receiving object of the
// toolbar's events lives on the GUI thread from the start.
WndController g_wndController;

}  // namespace

WndController& WndController::instance() { return g_wndController; }

WndController::WndController() : overlayPenState_(overlayStart()) {}
WndController::~WndController() = default;

void WndController::init(QApplication*) {}

PenEraserState& WndController::currentPenEraserState() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
}

PenEraserState WndController::penEraserStateCopy() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
}

int WndController::ctrlWndId() const {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_;
}

bool WndController::event(QEvent* event) {
  if (event->type() < QEvent::User) return QObject::event(event);
  return false;
}
