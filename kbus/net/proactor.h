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
  // The loop may be run again after it ended (announced by prepare_run()).
  int run_event_loop(std::string* error = nullptr);
  // Announces a run that is about to start on another thread: an end asked for from
  // now on ends it, even before it runs. A new proactor's first run counts as
  // announced.
  void prepare_run();
  // Ends the running loop, or the announced one that has not started yet. After a
  // loop has ended, and until the next announcement, there is nothing to end: the
  // request is not kept for a later run. Any thread.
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
  std::atomic<bool> done_{false};  // the last run has ended and no new one is announced
  bool end_requested_ = false;     // under mutex_: for the announced run
};

}  // namespace kbnet
