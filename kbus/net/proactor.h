#pragma once
// The bus's event loop: one io_context whose completions (connects, accepts, reads,
// writes, timers) run on whichever thread calls run_event_loop(). The client runs it
// on its I/O thread, the broker on its main thread.
#include <boost/asio/io_context.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kbnet {

namespace asio = boost::asio;

class Proactor {
 public:
  Proactor();
  ~Proactor();
  Proactor(const Proactor&) = delete;
  Proactor& operator=(const Proactor&) = delete;

  // The process-wide loop (created on first use, lives until the process ends).
  static Proactor& instance();

  asio::io_context& context() { return context_; }

  // Runs completions on the calling thread until end_event_loop(). Returns 0, or -1
  // when the loop failed (an exception escaped a completion); `error` gets its text.
  // The loop may be run again after it ended.
  int run_event_loop(std::string* error = nullptr);
  // Ends the running loop, or the next one to start when none runs. Any thread.
  void end_event_loop();
  bool event_loop_done() const { return done_.load(); }

  // Queues `fn` to run on the loop thread.
  void post(std::function<void()> fn);
  // Runs `fn` on the loop thread after `delay_ms` milliseconds.
  void schedule(int64_t delay_ms, std::function<void()> fn);

 private:
  asio::io_context context_;
  std::mutex mutex_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::atomic<bool> done_{false};
  bool end_requested_ = false;
};

}  // namespace kbnet
