#pragma once
// A window message as a call: the receiver of replies that other threads hand back
// (message number, wParam, lParam). Qt programs implement it on their window
// objects; tests use RecordingMessageTarget.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // Delivers the message and blocks until the target has handled it: a direct call
  // when made on the target's own thread, a blocking queued call from any other
  // thread. Pointers passed in lParam stay valid for the duration of the call.
  virtual LResult send(uint32_t msg, WParam wparam, LParam lparam) = 0;
  // Queues the message and returns at once. Whatever lParam points to must outlive
  // the call (the receiver owns it when the message says so).
  virtual void post(uint32_t msg, WParam wparam, LParam lparam) = 0;
};

// Records every message. An optional handler runs inside send/post on the calling
// thread (for send that is while the sender still blocks, so it may read
// lParam-borrowed data). Thread-safe; wait_for() lets a test wait for deliveries.
class RecordingMessageTarget : public MessageTarget {
 public:
  struct Call {
    bool sent = false;  // true: send(), false: post()
    uint32_t msg = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    std::thread::id thread;
  };
  using Handler = std::function<LResult(const Call&)>;

  LResult send(uint32_t msg, WParam wparam, LParam lparam) override;
  void post(uint32_t msg, WParam wparam, LParam lparam) override;

  void set_handler(Handler handler);
  std::vector<Call> calls() const;
  // Waits until at least `count` messages have arrived or `timeout_ms` passed.
  bool wait_for(size_t count, int timeout_ms) const;

 private:
  LResult record(bool sent, uint32_t msg, WParam wparam, LParam lparam);

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Call> calls_;
  Handler handler_;
};

}  // namespace platform
