#include "platform/qt/qt_message_target.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// One message waiting for its handler.
struct Pending {
  bool done = false;
  LResult result = 0;
};

struct Item {
  uint32_t msg;
  WParam wparam;
  LParam lparam;
  std::shared_ptr<Pending> pending;  // null for a post
};

}  // namespace

// Everything the senders and the receiver's thread share, under one mutex: the
// messages travel in our own queue and the receiver's thread is only woken by name,
// so every hand-over is ordered by this mutex.
struct QtMessageTarget::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
  std::deque<Item> queue;
  Handler handler;

  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
      queue.clear();
    }
    changed.notify_all();
  }
};

// Lives on the receiver's thread as its child; handles what the queue holds.
class QtMessageRelay : public QObject {
  Q_OBJECT
 public:
  QtMessageRelay(QObject* receiver, std::shared_ptr<QtMessageTarget::State> state)
      : QObject(receiver), state_(std::move(state)) {}
  // The receiver goes: nothing may be handed to it any more.
  ~QtMessageRelay() override { state_->close(); }

 public slots:
  void drain() {
    for (;;) {
      Item item;
      {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->closed || state_->queue.empty()) return;
        item = std::move(state_->queue.front());
        state_->queue.pop_front();
      }
      const LResult result = state_->handler(item.msg, item.wparam, item.lparam);
      if (!item.pending) continue;
      {
        std::lock_guard<std::mutex> lock(state_->mutex);
        item.pending->result = result;
        item.pending->done = true;
      }
      state_->changed.notify_all();
    }
  }

 private:
  std::shared_ptr<QtMessageTarget::State> state_;
};

QtMessageTarget::QtMessageTarget(QObject* receiver, Handler handler)
    : state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
  if (receiver) {
    relay_ = new QtMessageRelay(receiver, state_);
    thread_ = receiver->thread();
  } else {
    state_->closed = true;
  }
}

QtMessageTarget::~QtMessageTarget() { close(); }

void QtMessageTarget::close() { state_->close(); }

bool QtMessageTarget::closed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->closed;
}

bool QtMessageTarget::enqueue(uint32_t msg, WParam wparam, LParam lparam,
                              const std::shared_ptr<void>& pending) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->closed) return false;
  state_->queue.push_back({msg, wparam, lparam, std::static_pointer_cast<Pending>(pending)});
  // Under the mutex: the relay cannot go (it closes the state first) while it is woken.
  return QMetaObject::invokeMethod(relay_, "drain", Qt::QueuedConnection);
}

LResult QtMessageTarget::send(uint32_t msg, WParam wparam, LParam lparam) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->closed) return 0;
  }
  if (thread_ == QThread::currentThread()) {
    // Never block on the own thread: handle it here, after what was queued before.
    relay_->drain();
    return state_->handler(msg, wparam, lparam);
  }
  auto pending = std::make_shared<Pending>();
  if (!enqueue(msg, wparam, lparam, pending)) return 0;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->changed.wait(lock, [&] { return pending->done || state_->closed; });
  return pending->done ? pending->result : 0;
}

void QtMessageTarget::post(uint32_t msg, WParam wparam, LParam lparam) {
  enqueue(msg, wparam, lparam, nullptr);
}

}  // namespace platform

#include "qt_message_target.moc"
