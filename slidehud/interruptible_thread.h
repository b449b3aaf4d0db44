#pragma once
// A thread whose body sleeps through wait(); interrupt() ends the next (or current)
// wait with ThreadInterrupted, which the body lets end its loop.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

struct ThreadInterrupted : std::runtime_error {
  ThreadInterrupted() : std::runtime_error("thread interrupt exception") {}
};

class InterruptibleThread {
 public:
  InterruptibleThread() = default;
  // Interrupts and joins a thread still running: a holder never leaves one behind.
  ~InterruptibleThread();
  InterruptibleThread(const InterruptibleThread&) = delete;
  InterruptibleThread& operator=(const InterruptibleThread&) = delete;

  // Runs `body` on a new thread with a cleared interrupt. The holder must not run a
  // thread already.
  void start(std::function<void()> body);

  // On the thread: sleeps up to `milliseconds`; throws ThreadInterrupted (and clears
  // the interrupt) when interrupted before or during the sleep.
  void wait(int milliseconds);

  // From any thread, any number of times, also before start or after the end.
  void interrupt();

  // Joins the thread if one was started and not joined yet. Only the owner calls it.
  void join();
  bool started() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};
