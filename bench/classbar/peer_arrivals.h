#pragma once
// For the toolbar's page benchmarks: a thread that reads the raw peer of a PageOnBus and
// stamps each message a predicate accepts, so that what the page does after its publish
// is not counted.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "apps/classbar/tests/page_bus_support.h"
#include "bench/classbar/percentile.h"

namespace tbbench {

using Clock = std::chrono::steady_clock;

class PeerArrivals {
 public:
  PeerArrivals(tbtest::PageOnBus& bus, std::function<bool(const tbtest::WireMsg&)> counts)
      : bus_(bus), counts_(std::move(counts)), thread_([this] { run(); }) {}
  ~PeerArrivals() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int count() const { return count_; }
  Clock::time_point last() const { return Clock::time_point(Clock::duration(last_.load())); }

 private:
  void run() {
    tbtest::WireMsg m;
    while (!stop_) {
      if (!bus_.next(m, 200) || !counts_(m)) continue;
      last_ = Clock::now().time_since_epoch().count();
      ++count_;
    }
  }

  tbtest::PageOnBus& bus_;
  std::function<bool(const tbtest::WireMsg&)> counts_;
  std::atomic<int> count_{0};
  std::atomic<Clock::rep> last_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tbbench
