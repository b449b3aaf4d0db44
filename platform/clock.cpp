#include "platform/clock.h"

#include <chrono>

namespace platform {

namespace {
const int64_t g_start_ms = monotonic_ms();

class SteadyClock : public Clock {
 public:
  int64_t now_ms() const override { return monotonic_ms(); }
};
}  // namespace

int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t uptime_ms() { return monotonic_ms() - g_start_ms; }

Clock& system_monotonic_clock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform
