// What asking the pen watch costs a program at a finger's touch: the time of one
// `heard()` (a round trip to the X server and reading what it told of the pen) on a
// private X desktop (Xvfb with openbox), against a plain round trip on a connection
// of the bench's own to the same server (the baseline, measured in the same run,
// the two asked in turn). Once with the pen still, once while the pen moves on the
// glass at about 500 motions a second from another thread, as a teacher writes.
//
//   pen_watch_bench [--asks N]   (default 5000 per phase)
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/x11/pen_watch.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); }

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

void phase(const char* name, platform::PenWatch& watch, xcb_connection_t* own, int asks) {
  std::vector<double> watchUs, baseUs;
  int heardAt = 0;
  for (int i = 0; i < asks; ++i) {
    auto t0 = Clock::now();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    baseUs.push_back(us(t0));
    t0 = Clock::now();
    if (watch.heard().lastMs >= 0) ++heardAt;
    watchUs.push_back(us(t0));
  }
  const double w50 = percentile(watchUs, 0.5), w99 = percentile(watchUs, 0.99);
  const double b50 = percentile(baseUs, 0.5), b99 = percentile(baseUs, 0.99);
  std::printf("| %s | %.1f / %.1f | %.1f / %.1f | %.2f / %.2f | %d of %d |\n", name, w50, w99, b50, b99, w50 / b50,
              w99 / b99, heardAt, asks);
}

}  // namespace

int main(int argc, char** argv) {
  int asks = 5000;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--asks")) asks = std::max(100, std::atoi(argv[i + 1]));

  testsupport::XSession session;
  if (!session.start()) {
    std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
    return 1;
  }
  // The pen's device is there before the watch looks for tablets.
  testsupport::XTestInput pen(testsupport::XTestInput::Pointer::Pen);
  if (!pen.ok()) {
    std::fprintf(stderr, "no pen: %s\n", pen.error().c_str());
    return 1;
  }
  std::unique_ptr<platform::PenWatch> watch = platform::watch_pen();
  if (!watch) {
    std::fprintf(stderr, "no pen watch on this display\n");
    return 1;
  }
  xcb_connection_t* own = xcb_connect(nullptr, nullptr);

  std::printf("| the pen | heard() p50 / p99 µs | plain round trip p50 / p99 µs | ratio p50 / p99 | heard |\n");
  std::printf("|---|---|---|---|---|\n");
  phase("still", *watch, own, asks);

  std::atomic<bool> writing{true};
  std::thread hand([&] {
    pen.move(400, 400);
    pen.press();
    for (int i = 0; writing; ++i) {
      pen.move(400 + i % 800, 400 + (i / 800) % 200);
      pen.sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pen.release();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  phase("writing", *watch, own, asks);
  writing = false;
  hand.join();

  xcb_disconnect(own);
  watch.reset();
  session.stop();
  return 0;
}
