#pragma once
// Monotonic milliseconds for tick counts and timing. Code that waits or measures
// takes a Clock so tests can drive time with a FakeClock instead of sleeping.
#include <atomic>
#include <cstdint>

namespace platform {

int64_t monotonic_ms();  // steady clock, arbitrary origin
int64_t uptime_ms();     // since the process started (first use of this library)

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t now_ms() const = 0;
};

// The real steady clock.
Clock& system_monotonic_clock();

class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t start_ms = 0) : now_(start_ms) {}
  int64_t now_ms() const override { return now_.load(); }
  void set(int64_t ms) { now_.store(ms); }
  void advance(int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace platform
