#include "slidehud/interruptible_thread.h"

#include <chrono>

#include "platform/thread.h"

InterruptibleThread::~InterruptibleThread() {
  if (thread_.joinable()) {
    interrupt();
    thread_.join();
  }
}

void InterruptibleThread::start(std::function<void()> body) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = false;
  }
  thread_ = platform::start_thread(std::move(body));
}

void InterruptibleThread::wait(int milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return interrupted_; });
  if (interrupted_) {
    interrupted_ = false;
    throw ThreadInterrupted();
  }
}

void InterruptibleThread::interrupt() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

void InterruptibleThread::join() {
  if (thread_.joinable()) thread_.join();
}
