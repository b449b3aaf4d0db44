// The foreground-window watcher's cost on a private X desktop (Xvfb with openbox):
// the time of one pass over 50 and 500 top-level windows through the X11 desktop,
// against the same pass over a simulated desktop holding the same windows (the
// walk's own work, measured in the same run), and the process's CPU share while the
// watcher loop runs idle.
//
//   watcher_bench [--idle-seconds N]   (default 60)
#include <sys/resource.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

class Sink : public QObject {};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Median microseconds of `rounds` passes.
double medianPassUs(CtrlWndManager& watcher, int rounds) {
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    watcher.runPass(false);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::atoi(argv[i + 1]);

  testsupport::XSession session;
  if (!session.start()) {
    std::fprintf(stderr, "no X session: %s\n", session.error().c_str());
    return 1;
  }
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  Sink sink;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);

  std::printf("| windows | X11 desktop pass (median µs) | simulated pass (median µs) | ratio |\n");
  std::printf("|---|---|---|---|\n");
  int made = 0;
  for (int target : {50, 500}) {
    auto sim = std::make_unique<platform::SimulatedDesktop>();
    platform::SimulatedDesktop* simulated = sim.get();
    for (; made < target; ++made) {
      x11test::WindowSpec spec;
      spec.className = "Bench" + std::to_string(made % 7);
      spec.title = "window " + std::to_string(made);
      spec.width = 40;
      spec.height = 30;
      x11test::createWindow(c, spec);
    }
    for (int i = 0; i < target; ++i) simulated->add("Bench" + std::to_string(i % 7), "window " + std::to_string(i));
    // Wait until the manager lists them all.
    auto x11 = platform::make_x11_desktop_windows();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (x11->topLevelWindows().size() < static_cast<std::size_t>(target) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Nothing watched: every pass walks the whole list, the worst case.
    CtrlWndManager onX11(std::move(x11), &sink);
    CtrlWndManager onSim(std::move(sim), &sink);
    onX11.buildWatchSet();
    onSim.buildWatchSet();
    const double x = medianPassUs(onX11, 51);
    const double s = medianPassUs(onSim, 51);
    std::printf("| %d | %.0f | %.1f | %.0f |\n", target, x, s, x / s);
  }

  // Idle: the loop over the 500 windows, nothing watched in front.
  CtrlWndManager watcher(platform::make_x11_desktop_windows(), &sink);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  watcher.start();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  watcher.requestStop();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("\nidle watcher over 500 windows: %.2f%% of one CPU (%.2f s CPU in %.1f s)\n",
              100.0 * (cpuSeconds() - cpu0) / wall, cpuSeconds() - cpu0, wall);
  xcb_disconnect(c);
  return 0;
}
