#pragma once
// Wake-up object of the bus's queues: a producer calls notify() once per queued
// entry, the consumer wait()s and takes one entry per 257. The count has no upper
// limit, so no queued entry is ever left without its wake-up.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace KBUS {

enum NotifierWait {
  kWaitOther = 0,
  kWaitTimeout = 1,
  kWaitFailed = 2,
  kWaitEvent = 256,
  kWaitSemaphore = 257,
};

class NotifierObject {
 public:
  NotifierObject() = default;
  virtual ~NotifierObject() = default;
  NotifierObject(const NotifierObject&) = delete;
  NotifierObject& operator=(const NotifierObject&) = delete;

  virtual bool notify() = 0;
  // Sets the auto-reset event; the next wait() returns 256 (before any count).
  void signal();
  // 256 event, 257 one count taken, 1 time-out. A negative time waits without limit.
  int wait(int64_t milliseconds);

 protected:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool event_ = false;
  int64_t count_ = 0;
};

class SemaphoreNotifier : public NotifierObject {
 public:
  bool notify() override;
  int64_t count();
};

}  // namespace KBUS
