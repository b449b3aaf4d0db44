#include "kbus/client/notifier.h"

#include <chrono>

namespace KBUS {

void NotifierObject::signal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    event_ = true;
  }
  cond_.notify_all();
}

int NotifierObject::wait(int64_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return event_ || count_ > 0; };
  if (milliseconds < 0) {
    cond_.wait(lock, ready);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
    return kWaitTimeout;
  }
  if (event_) {
    event_ = false;  // auto-reset
    return kWaitEvent;
  }
  --count_;
  return kWaitSemaphore;
}

bool SemaphoreNotifier::notify() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
  }
  cond_.notify_one();
  return true;
}

int64_t SemaphoreNotifier::count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

}  // namespace KBUS
