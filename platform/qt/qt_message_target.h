#pragma once
// A window message target for Qt programs: messages are handled by a function on the
// thread of a QObject (the window). send() blocks until the message was handled (a
// direct call on that thread, a queued call from any other) and returns the handler's
// result; post() queues. close() ends the target: senders still waiting get 0 at once,
// later sends return 0 without waiting and later posts are dropped, so a thread
// blocked on a window that is going away never hangs the program's end.
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

#include "platform/msg/message_target.h"

namespace platform {

class QtMessageRelay;

class QtMessageTarget : public MessageTarget {
 public:
  using Handler = std::function<LResult(uint32_t msg, WParam wparam, LParam lparam)>;

  // `receiver` decides the handling thread; the handler runs only while it lives (its
  // end closes the target).
  QtMessageTarget(QObject* receiver, Handler handler);
  ~QtMessageTarget() override;  // closes

  LResult send(uint32_t msg, WParam wparam, LParam lparam) override;
  void post(uint32_t msg, WParam wparam, LParam lparam) override;

  // Thread-safe; idempotent.
  void close();
  bool closed() const;

 private:
  friend class QtMessageRelay;
  struct State;
  bool enqueue(uint32_t msg, WParam wparam, LParam lparam, const std::shared_ptr<void>& pending);

  std::shared_ptr<State> state_;
  QtMessageRelay* relay_ = nullptr;  // the receiver's child
  QThread* thread_ = nullptr;        // the receiver's thread
};

}  // namespace platform
