#pragma once
// A window message target for Qt programs: messages are handled by a function on the
// thread of a QObject (the window). send() blocks until the message was handled (a
// direct call on that thread, a queued call from any other) and returns the handler's
// result; post() queues. close() ends the target: senders still waiting get 0 at once,
// later sends return 0 without waiting and later posts are dropped, so a thread
// blocked on a window that is going away never hangs the program's end.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/msg/message_target.h"

namespace platform {

class QtMessageTarget : public MessageTarget {
 public:
  using Handler = std::function<LResult(uint32_t msg, WParam wparam, LParam lparam)>;

  // `receiver` decides the handling thread; the handler runs only while it lives.
  QtMessageTarget(QObject* receiver, Handler handler);
  ~QtMessageTarget() override;  // closes

  LResult send(uint32_t msg, WParam wparam, LParam lparam) override;
  void post(uint32_t msg, WParam wparam, LParam lparam) override;

  // Thread-safe; idempotent.
  void close();
  bool closed() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  QPointer<QObject> receiver_;
};

}  // namespace platform
