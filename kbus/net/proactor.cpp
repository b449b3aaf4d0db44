#include "kbus/net/proactor.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <exception>

namespace kbnet {

Proactor::Proactor() = default;

Proactor::~Proactor() {
  end_event_loop();
}

Proactor& Proactor::instance() {
  static Proactor* proactor = new Proactor();  // lives until the process ends
  return *proactor;
}

int Proactor::run_event_loop(std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (end_requested_) {  // ended before it ran
      end_requested_ = false;
      done_.store(true);
      return 0;
    }
    done_.store(false);
    context_.restart();
    work_.emplace(asio::make_work_guard(context_));
  }
  int result = 0;
  try {
    context_.run();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    result = -1;
  } catch (...) {
    if (error) *error = "unknown error";
    result = -1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  work_.reset();
  end_requested_ = false;
  done_.store(true);
  return result;
}

void Proactor::prepare_run() {
  std::lock_guard<std::mutex> lock(mutex_);
  end_requested_ = false;
  done_.store(false);
}

void Proactor::end_event_loop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A loop that ended (also on an exception) leaves nothing to end: a request kept
  // now would end the next run as soon as it starts.
  if (!done_.load()) end_requested_ = true;
  work_.reset();
  context_.stop();
}

void Proactor::post(std::function<void()> fn) {
  asio::post(context_, std::move(fn));
}

void Proactor::schedule(int64_t delay_ms, std::function<void()> fn) {
  auto timer = std::make_shared<asio::steady_timer>(context_);
  timer->expires_after(std::chrono::milliseconds(delay_ms < 0 ? 0 : delay_ms));
  timer->async_wait([timer, fn = std::move(fn)](const boost::system::error_code& ec) {
    if (!ec) fn();
  });
}

}  // namespace kbnet
