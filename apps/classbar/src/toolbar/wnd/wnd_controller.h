#pragma once
// The toolbar's hub on the GUI thread. It receives the custom events that the bus
// callback, the window watcher and the stores post (apps/.../events/app_events.h)
// and keeps the pen and eraser state of the whiteboard and of every other window.
//
// One object for the process, constructed during static initialisation on the
// main thread (before the QApplication exists), so that every thread can post to
// it: QCoreApplication::postEvent(&WndController::instance(), event).
#include <QObject>

#include <mutex>

#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"

class QApplication;

class WndController : public QObject {
  Q_OBJECT
 public:
  static WndController& instance();

  // Builds what the toolbar shows; called once by start-up after the application
  // object exists.
  void init(QApplication* app);

  // The state of the window in front: the whiteboard's while it is in front
  // (control-window id 0), else the overlay's. Callers change it in place.
  PenEraserState& currentPenEraserState();
  PenEraserState penEraserStateCopy();
  int ctrlWndId() const;

  bool event(QEvent* event) override;

  WndController();
  ~WndController() override;

 private:
  mutable std::recursive_mutex stateMutex_;
  PenEraserState boardPenState_;
  PenEraserState overlayPenState_;
  int ctrlWndId_ = 32;
};
