// The focus tool's order-to-window latency: from the toolbar's "showSpotlightWnd"
// published at a peer to the focus window mapped on the screen (bus delivery, the
// window message, the screen capture with its bitmap file, the show), on a private X
// desktop (Xvfb 1920x1080, openbox) under a kbusd of its own. Baseline in the same
// run: the same frame from the same peer to a second raw peer through the same
// broker (the bus alone).
//   spotlight_order_latency_bench [rounds]
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/broker_process.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/hostile_shapes.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"
#include "testsupport/suite_layout.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace kbusd_test;


double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

bool mapped(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  free(r);
  return viewable;
}

// Polls until the window's mapped state is `want`; false after `limitMs`.
bool waitMapped(xcb_connection_t* c, xcb_window_t w, bool want, int limitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
  while (mapped(c, w) != want)
    if (Clock::now() > end) return false;
  return true;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "spotlight_order_latency_bench: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
  TempHome home;
  testsupport::XSession session;
  if (!session.start()) return fail(session.error());
  BrokerProcess broker(home.path() + "/kbusd");
  BrokerOptions options;
  options.logPrint = 2;
  if (!broker.start(options)) return fail("kbusd did not start");

  const fs::path bin = fs::path(home.path()) / "suite/classbar/bin";
  fs::create_directories(bin / "config");
  testsupport::copyProgram(SPOTLIGHT_PATH, bin.string());
  fs::copy(fs::path(SPOTLIGHT_PATH).parent_path() / "skin", bin / "skin", fs::copy_options::recursive);
  std::ofstream(bin / "config/config2.xml") << clientConfigXml("spotlight");

  RawClient toolbar, listener;
  if (!peerLogin(toolbar, broker.port(), "toolbar") || !peerLogin(listener, broker.port(), "listener") ||
      !peerSubscribe(listener, "listener", "spotlight-bussiness0"))
    return fail("the peers could not log in");
  testsupport::ChildProcess spotlight;
  if (!spotlight.start((bin / "spotlight").string(), {}, home.path() + "/spotlight.out", bin.string()))
    return fail("spotlight did not start");
  if (!testsupport::waitUntil([&] { return spotlight.output().find("mq客户端已连接") != std::string::npos; }))
    return fail("spotlight did not connect: " + spotlight.output());

  const std::string show = testsupport::businessBody("toolbar", R"({"order":"showSpotlightWnd","isEbook":0})");
  const std::string hide = testsupport::businessBody("toolbar", R"({"order":"hideSpotlightWnd"})");
  testsupport::ScreenWindow window;
  if (!testsupport::waitUntil([&] {
        toolbar.publish("spotlight-bussiness0", show);
        return testsupport::waitUntil([&] {
          window = testsupport::frontWindow(
              [](const testsupport::ScreenWindow& w) { return w.className == "SpotlightWnd" && w.viewable; });
          return window.id != 0;
        }, 300);
      }))
    return fail("no focus window showed");

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return fail("no X connection");
  const xcb_window_t w = static_cast<xcb_window_t>(window.id);
  std::vector<double> toWindow, bus;
  KBUS::kbus_requestMsg frame;
  for (int i = 0; i < rounds; ++i) {
    // Hidden, then a pause so that nothing of the hiding is left running.
    toolbar.publish("spotlight-bussiness0", hide);
    if (!waitMapped(c, w, false, 3000)) return fail("the window did not hide");
    while (listener.readFrameOfType(frame, 100, "", 50)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    auto t0 = Clock::now();
    toolbar.publish("spotlight-bussiness0", show);
    if (!listener.readFrameOfType(frame, 100, "", 3000)) return fail("the listener got nothing");
    bus.push_back(ms(Clock::now() - t0));
    if (!waitMapped(c, w, true, 5000)) return fail("the window did not show");
    toWindow.push_back(ms(Clock::now() - t0));
  }
  xcb_disconnect(c);
  spotlight.kill();

  std::printf("rounds: %d\n", rounds);
  std::printf("%-34s %8s %8s\n", "", "p50 ms", "p95 ms");
  std::printf("%-34s %8.2f %8.2f\n", "bus alone (peer to peer)", percentile(bus, 0.5), percentile(bus, 0.95));
  std::printf("%-34s %8.2f %8.2f\n", "order to focus window mapped", percentile(toWindow, 0.5),
              percentile(toWindow, 0.95));
  std::printf("ratio p50 %.0f, p95 %.0f\n", percentile(toWindow, 0.5) / percentile(bus, 0.5),
              percentile(toWindow, 0.95) / percentile(bus, 0.95));
  return 0;
}
