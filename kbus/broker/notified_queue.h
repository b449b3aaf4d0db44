#pragma once
// A first-in first-out work queue whose consumer sleeps on the bus's semaphore
// notifier: one notify per pushed entry, one taken count per popped entry.
#include <atomic>
#include <deque>
#include <mutex>

#include "kbus/client/notifier.h"

namespace kbusd {

template <class T>
class NotifiedQueue {
 public:
  void push(T entry) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(std::move(entry));
    }
    notifier_.notify();
  }

  // Waits up to `timeoutMs` for an entry. True with the first entry taken out;
  // false on time-out, failure or once stop() was called.
  bool pop(T& out, int timeoutMs) {
    for (;;) {
      if (stopped_.load()) return false;
      int r = notifier_.wait(timeoutMs);
      if (stopped_.load()) return false;
      if (r != 257) return false;
      std::lock_guard<std::mutex> lock(mutex_);
      if (entries_.empty()) continue;  // a count without an entry: wait again
      out = std::move(entries_.front());
      entries_.pop_front();
      return true;
    }
  }

  // Wakes the consumer and makes every later pop return false.
  void stop() {
    stopped_.store(true);
    notifier_.notify();
  }
  bool stopped() const { return stopped_.load(); }
  bool empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> entries_;
  KBUS::SemaphoreNotifier notifier_;
  std::atomic<bool> stopped_{false};
};

}  // namespace kbusd
