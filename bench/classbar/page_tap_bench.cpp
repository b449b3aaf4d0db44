// Tap to publish: a synthesised click on a colour of the real toolbar page's pen
// dialog, until the pen state it ends in arrives at a raw peer through kbusd. The
// baselines, in the same run and alternating with the taps: the toolbar's bus client
// publishing the same state message directly, and the usage report plus the state
// (the two messages a tap sends). A reader thread stamps each arrival,
// so what the page does after its publish is not counted.
//   classbar_page_tap_bench [taps]      (default 200, after 20 not counted)
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/classbar/tests/page_bus_support.h"
#include "bench/classbar/peer_arrivals.h"

using namespace tbtest;
using tbbench::Clock;

namespace {

// Runs `act`, turns the event loop until one more state message arrived; the
// microseconds from the start of `act` to its arrival, or -1 after 5 s.
template <typename Act>
double timed(const tbbench::PeerArrivals& states, Act act) {
  const int before = states.count();
  const auto start = Clock::now();
  act();
  const auto deadline = start + std::chrono::seconds(5);
  while (states.count() == before && Clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  if (states.count() == before) return -1;
  return std::chrono::duration<double, std::micro>(states.last() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int taps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int warmUp = 20;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  PageOnBus bus;
  std::string error;
  if (!bus.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  QQuickWindow* root = bus.root;
  click(item(root, "btnPen"));  // selects the pen
  settle();
  click(item(root, "btnPen"));  // opens its dialog
  waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); });
  QQuickWindow* pen = openDialog(root);
  QQuickItem* swatches[2] = {pen ? item(pen, "ff8b00") : nullptr, pen ? item(pen, "67a6ff") : nullptr};
  if (!swatches[0] || !swatches[1]) {
    std::fprintf(stderr, "the pen dialog or its colours are missing\n");
    return 1;
  }
  settle();
  bus.drain();

  tbbench::PeerArrivals states(bus, [](const WireMsg& m) { return m.topic == kToolbarStateTopic; });
  std::vector<double> tap, direct, both;
  MqClientManager& mq = MqClientManager::instance();
  for (int i = 0; i < warmUp + taps; ++i) {
    const double t = timed(states, [&] { click(swatches[i % 2]); });
    const double d = timed(states, [&] { mq.sendPenEraserState("pen"); });
    const double b = timed(states, [&] {
      mq.sendDataCollect("0000009A", kToolbarModuleId, "#ff8b00");
      mq.sendPenEraserState("pen");
    });
    if (t < 0 || d < 0 || b < 0) {
      std::fprintf(stderr, "no state message at the peer within 5 s (tap %d)\n", i);
      return 1;
    }
    if (i >= warmUp) tap.push_back(t), direct.push_back(d), both.push_back(b);
    if (i % 50 == 49) LogLines::clear();
  }
  states.stop();
  if (!qmlWarnings().empty()) std::fprintf(stderr, "page warning: %s\n", qmlWarnings()[0].c_str());

  std::printf("%d taps (after %d not counted), alternating with the baselines; microseconds\n", taps,
              warmUp);
  std::printf("%-48s %8s %8s  %s\n", "", "p50", "p95", "tap ratio p50 / p95");
  const double t50 = percentile(tap, 0.5), t95 = percentile(tap, 0.95);
  std::printf("%-48s %8.0f %8.0f\n", "colour tap -> pen state at the peer", t50, t95);
  const std::pair<const char*, std::vector<double>*> baselines[] = {
      {"toolbar publishes the state -> at the peer", &direct},
      {"toolbar publishes usage + state -> at the peer", &both}};
  for (const auto& row : baselines) {
    const double p50 = percentile(*row.second, 0.5), p95 = percentile(*row.second, 0.95);
    std::printf("%-48s %8.0f %8.0f  %9.2f / %.2f\n", row.first, p50, p95, t50 / p50, t95 / p95);
  }
  return 0;
}
