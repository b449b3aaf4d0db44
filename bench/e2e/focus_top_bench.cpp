// focus_top_bench: the suite's top-most windows as a teacher meets them, on a private X
// desktop (Xvfb 1920x1080, openbox, xcompmgr) with the whiteboard, the toolbar and the
// writing board up, on a machine loaded by busy processes at the lowest priority.
//
// Show orders: the e-book viewer's word starts the focus tool; then the toolbar's
// orders hide and show it, N times. Each time: how long until a click at the screen's
// centre reaches the focus window (the window the server finds there), and until the
// screen there shows the shade; then which window lies highest over the centre (the
// toolbar's drawing window lets clicks through). A round passes when the focus window
// takes the click within 1 s.
//
// Cold starts: with no focus tool running, the teacher taps 聚焦 in the toolbar's more
// dialog; how long until a click at the screen's centre reaches the focus window
// (the toolbar finds no focus tool of this session and starts one), N times (the
// e-book viewer's word ends the tool after each). Quoted against the whiteboard's
// start measured in the same run: a whiteboard of its own (another home, so another
// session) from the same layout, process start to its window shown, 5 times.
//
// Restacks: a spotlight is drawn and saved; the saved notice shows over the toolbar's
// drawing window. The stacking changes of the root's children (ConfigureNotify) are
// counted for 1.5 s from the click, and the programs' output (FOLIO_DEBUG_OUTPUT on)
// is searched for the keep-on-top watcher's pause line.
//
//   focus_top_bench [--rounds N] [--load N] [--out FOLDER]
// (--load 8 by default; 0 for an idle machine.) Exits 1 when a round failed, a restack
// storm was seen, the pause line was written or the cold starts' median passed 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.h"
#include "tests/e2e/classroom.h"
#include "testsupport/busy_load.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/stacking_watch.h"
#include "testsupport/suite_layout.h"
#include "testsupport/xtest_input.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ScreenImage;

const char kShared[] = "shared-bussiness-0";
const char kFocusTopic[] = "spotlight-bussiness0";
const char kPauseLine[] = "keep on top: another window keeps coming above";
constexpr int kCentreX = 960, kCentreY = 540;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int sum(std::uint32_t rgb) { return (rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff); }

bool focusAtCentre() { return testsupport::windowAt(kCentreX, kCentreY).className == "SpotlightWnd"; }
std::string stackTopAtCentre() {
  const auto w = testsupport::topWindowAt(kCentreX, kCentreY);
  return w.className + "/" + w.title;
}
bool focusShown() {
  return testsupport::frontWindow([](const auto& w) { return w.className == "SpotlightWnd"; }).id != 0;
}

template <typename F>
bool waitMs(F done, int ms) {
  return testsupport::waitUntil(done, ms);
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A whiteboard of a session of its own (another home, runtime and registry folder)
// from a copy of the layout: process start to its window shown, in ms (-1: not
// within 10 s). It is killed afterwards.
double whiteboardStartMs(const std::string& folder) {
  const std::vector<std::pair<const char*, std::string>> session = {
      {"HOME", folder}, {"XDG_CONFIG_HOME", folder + "/config"}, {"APPDATA", folder + "/config"},
      {"XDG_DATA_HOME", folder + "/data"}, {"XDG_RUNTIME_DIR", folder + "/runtime"},
      {"FOLIO_REGISTRY_DIR", folder + "/registry"}};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const auto& [name, value] : session) {
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? old : "");
    fs::create_directories(value);
    ::setenv(name, value.c_str(), 1);
  }
  fs::permissions(folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  const auto board = [] {
    return testsupport::frontWindow([](const auto& w) { return w.title == "SolvantaVexa-白板"; }).id;
  };
  const std::uint64_t classroomBoard = board();
  testsupport::ChildProcess child;
  const auto started = Clock::now();
  const bool ok = child.start(folder + "/suite/folioboard/bin/folioboard", {}, folder + "/folioboard.out", folder);
  for (const auto& [name, value] : saved) {
    if (value.empty()) ::unsetenv(name.c_str());
    else ::setenv(name.c_str(), value.c_str(), 1);
  }
  double ms = -1;
  if (ok) waitMs([&] {
    const auto w = testsupport::frontWindow([](const auto& w) { return w.title == "SolvantaVexa-白板"; });
    if (w.id == 0 || w.id == classroomBoard) return false;
    ms = msSince(started);
    return true;
  }, 10000);
  child.kill();
  return ms;
}

int lineCount(const std::string& folder, const std::string& text) {
  int found = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".log") continue;
    std::ifstream in(it->path());
    for (std::string line; std::getline(in, line);) found += line.find(text) != std::string::npos;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20, load = 8;
  std::string out = "focus-top-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--load")) load = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
  }
  ::setenv("FOLIO_DEBUG_OUTPUT", "1", 1);
  fs::remove_all(out);
  testsupport::XSession x;
  if (std::string e = e2e::startDesktop(x); !e.empty()) {
    std::fprintf(stderr, "no desktop: %s\n", e.c_str());
    return 2;
  }
  e2e::RunningClassroom room(out);
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s (the screen in %s/failed.ppm)\n", what.c_str(), out.c_str());
    testsupport::grabScreen().savePpm(out + "/failed.ppm");
    return 2;
  };
  if (std::string e = room.start(); !e.empty()) return fail("start: " + e);
  if (std::string e = room.openWritingBoard(); !e.empty()) return fail("writing board: " + e);
  std::unique_ptr<testsupport::BusyLoad> busy;
  if (load > 0) busy = std::make_unique<testsupport::BusyLoad>(load);
  std::printf("whiteboard, toolbar and writing board up; %d busy processes at nice 19\n", load);

  const ScreenImage before = testsupport::grabScreen({0, 0, 200, 200});
  const auto shaded = [&] {
    const ScreenImage now = testsupport::grabScreen({90, 90, 20, 20});
    return !now.empty() && sum(now.at(100, 100)) * 2 < sum(before.at(100, 100));
  };
  // The first start: the e-book viewer's word, which the toolbar turns into a start.
  if (std::string e = room.say(kShared, "ebook", "{\"directives\":\"focusReady\"}"); !e.empty()) return fail(e);
  if (!waitMs(focusShown, 10000)) return fail("the focus tool did not show at its start");

  int passed = 0, stackedTop = 0;
  std::vector<double> topMs;
  for (int round = 1; round <= rounds; ++round) {
    if (std::string e = room.say(kFocusTopic, "toolbar", "{\"order\":\"hideSpotlightWnd\"}"); !e.empty()) return fail(e);
    if (!waitMs([] { return !focusShown(); }, 10000)) return fail("the focus window did not hide");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto asked = Clock::now();
    if (std::string e = room.say(kFocusTopic, "toolbar", "{\"order\":\"showSpotlightWnd\",\"isEbook\":1}"); !e.empty())
      return fail(e);
    // Measured from the order's publication: kbus-cli's start and login come first.
    const double said = msSince(asked);
    double top = -1, shade = -1;
    const auto shown = Clock::now();
    waitMs([&] {
      if (top < 0 && focusAtCentre()) top = msSince(shown);
      if (shade < 0 && shaded()) shade = msSince(shown);
      return top >= 0 && shade >= 0;
    }, 3000);
    const std::string stackTop = stackTopAtCentre();
    const bool ok = top >= 0 && top <= 1000;
    passed += ok;
    stackedTop += stackTop.rfind("SpotlightWnd/", 0) == 0;
    topMs.push_back(top);
    const auto at = testsupport::windowAt(kCentreX, kCentreY);
    std::printf("round %2d: order said in %4.0f ms; focus window at the centre after %6.0f ms, shade after %6.0f ms; "
                "highest over the centre then: %s%s%s\n",
                round, said, top, shade, stackTop.c_str(), ok ? "" : "  FAILED, a click there reaches ",
                ok ? "" : (at.className + "/" + at.title).c_str());
    std::fflush(stdout);
  }
  std::sort(topMs.begin(), topMs.end());
  std::printf("%d of %d rounds with the focus window on top at the centre within 1 s (median %.0f ms, slowest %.0f ms); "
              "in %d it was also the highest window there\n",
              passed, rounds, topMs[topMs.size() / 2], topMs.back(), stackedTop);

  // The saved notice over the toolbar's drawing window: a spotlight, then its save.
  testsupport::XTestInput input;
  input.drag(600, 300, 1100, 600, 40, 5);
  testsupport::ScreenRect bar;
  if (!waitMs([&] {
        bar = testsupport::grabScreen().bounds(0xFFFFFF, {300, 620, 1200, 60}, 4);
        return bar.width >= 250;
      }, 10000))
    return fail("no action bar below the spotlight");
  testsupport::StackingWatch restacks;
  restacks.start();
  const auto click = Clock::now();
  input.click(bar.x + 3 * 56 + 28, bar.y + 20);
  double toastMs = -1;
  waitMs([&] {
    const auto w = testsupport::windowAt(960, 570);
    if (w.title == "toast") toastMs = msSince(click);
    return toastMs >= 0;
  }, 3000);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500) - (Clock::now() - click));
  const int restackCount = restacks.count();
  std::printf("saved notice on top at its place after %.0f ms; %d ConfigureNotify of the root's children within 1.5 s\n",
              toastMs, restackCount);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the focus tool ends after its save
  const int pauses = lineCount(out, kPauseLine);
  std::printf("pause lines in the programs' output: %d\n", pauses);

  // Cold starts from the more dialog's 聚焦 (its blue dot).
  constexpr std::uint32_t kMoreFocus = 0x2f7cf6;
  const auto noFocusTool = [] { return platform::find_session_processes("spotlight").empty(); };
  std::vector<double> coldMs;
  int coldPassed = 0;
  for (int round = 1; round <= rounds; ++round) {
    if (!waitMs(noFocusTool, 10000)) return fail("the focus tool did not end");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (std::string e = room.pressMoreIcon(kMoreFocus); !e.empty()) return fail("聚焦: " + e);
    const auto tapped = Clock::now();
    double top = -1;
    waitMs([&] {
      if (!focusAtCentre()) return false;
      top = msSince(tapped);
      return true;
    }, 10000);
    coldPassed += top >= 0 && top <= 1000;
    coldMs.push_back(top);
    std::printf("cold %2d: focus window at the centre %6.0f ms after the tap\n", round, top);
    std::fflush(stdout);
    if (std::string e = room.say(kFocusTopic, "ebook", "{\"directives\":\"FocusExit\"}"); !e.empty()) return fail(e);
    if (!waitMs([] { return !focusShown(); }, 10000)) return fail("the focus window did not go");
  }
  busy.reset();
  std::vector<double> boardMs;
  const std::string boardHome = out + "/whiteboard-start";
  testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, boardHome + "/suite");
  for (int i = 0; i < 5; ++i) {
    if (load > 0) busy = std::make_unique<testsupport::BusyLoad>(load);
    boardMs.push_back(whiteboardStartMs(boardHome));
    busy.reset();
    std::printf("whiteboard start %d: window shown after %.0f ms\n", i + 1, boardMs.back());
  }
  const double warm = topMs[topMs.size() / 2], cold = median(coldMs), board = median(boardMs);
  std::printf("\n%-44s %8s %8s\n", "", "median", "slowest");
  std::printf("%-44s %8.0f %8.0f\n", "warm: show order to focus window on top, ms", warm, topMs.back());
  std::printf("%-44s %8.0f %8.0f   (%d of %d within 1 s)\n", "cold: 聚焦 tap to focus window on top, ms", cold,
              *std::max_element(coldMs.begin(), coldMs.end()), coldPassed, rounds);
  std::printf("%-44s %8.0f %8.0f\n", "whiteboard: process start to window shown, ms", board,
              *std::max_element(boardMs.begin(), boardMs.end()));
  std::printf("cold / whiteboard start: %.2f; cold / warm: %.2f\n", board > 0 ? cold / board : -1.0,
              warm > 0 ? cold / warm : -1.0);
  if (std::string e = room.end(); !e.empty()) std::printf("end: %s\n", e.c_str());
  return passed == rounds && toastMs >= 0 && restackCount <= 10 && pauses == 0 && cold >= 0 && cold <= 1000 ? 0 : 1;
}
