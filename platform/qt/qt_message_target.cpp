#include "platform/qt/qt_message_target.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace platform {

struct QtMessageTarget::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  Handler handler;
};

namespace {

// One message waiting for its handler; shared between the sender and the queued call.
struct Pending {
  bool done = false;
  LResult result = 0;
};

}  // namespace

QtMessageTarget::QtMessageTarget(QObject* receiver, Handler handler)
    : state_(std::make_shared<State>()), receiver_(receiver) {
  state_->handler = std::move(handler);
}

QtMessageTarget::~QtMessageTarget() { close(); }

void QtMessageTarget::close() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
  }
  state_->changed.notify_all();
}

bool QtMessageTarget::closed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->closed;
}

LResult QtMessageTarget::send(uint32_t msg, WParam wparam, LParam lparam) {
  QObject* receiver = receiver_.data();
  if (!receiver || closed()) return 0;
  if (receiver->thread() == QThread::currentThread()) return state_->handler(msg, wparam, lparam);

  auto pending = std::make_shared<Pending>();
  std::shared_ptr<State> state = state_;
  const bool queued = QMetaObject::invokeMethod(
      receiver,
      [state, pending, msg, wparam, lparam] {
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          if (state->closed) return;  // the sender was released with 0 already
        }
        const LResult result = state->handler(msg, wparam, lparam);
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          pending->result = result;
          pending->done = true;
        }
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
  if (!queued) return 0;
  std::unique_lock<std::mutex> lock(state->mutex);
  state->changed.wait(lock, [&] { return pending->done || state->closed; });
  return pending->done ? pending->result : 0;
}

void QtMessageTarget::post(uint32_t msg, WParam wparam, LParam lparam) {
  QObject* receiver = receiver_.data();
  if (!receiver || closed()) return;
  std::shared_ptr<State> state = state_;
  QMetaObject::invokeMethod(
      receiver,
      [state, msg, wparam, lparam] {
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          if (state->closed) return;
        }
        state->handler(msg, wparam, lparam);
      },
      Qt::QueuedConnection);
}

}  // namespace platform
