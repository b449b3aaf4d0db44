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
// Restacks: a spotlight is drawn and saved; the saved notice shows over the toolbar's
// drawing window. The stacking changes of the root's children (ConfigureNotify) are
// counted for 1.5 s from the click, and the programs' output (FOLIO_DEBUG_OUTPUT on)
// is searched for the keep-on-top watcher's pause line.
//
//   focus_top_bench [--rounds N] [--load N] [--out FOLDER]
// (--load 8 by default; 0 for an idle machine.) Exits 1 when a round failed, a restack
// storm was seen or the pause line was written.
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

#include "tests/e2e/classroom.h"
#include "testsupport/busy_load.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/stacking_watch.h"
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
  busy.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the focus tool ends after its save
  const int pauses = lineCount(out, kPauseLine);
  std::printf("pause lines in the programs' output: %d\n", pauses);
  if (std::string e = room.end(); !e.empty()) std::printf("end: %s\n", e.c_str());
  return passed == rounds && toastMs >= 0 && restackCount <= 10 && pauses == 0 ? 0 : 1;
}
