// The focus tool as a teacher reaches it through the toolbar's 聚焦, on the classroom's
// desktop (1920x1080, openbox, xcompmgr) with the suite's programs from the layout:
// which focus tool counts as running, how soon a started one shows, and what lies
// above its picture, read from X's stacking order and from the screen's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.h"
#include "testsupport/busy_load.h"
#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/suite_layout.h"
#include "testsupport/toolbar_strip.h"
#include "testsupport/x_session.h"
#include "tests/e2e/classroom.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::ScreenWindow;

constexpr std::uint32_t kMoreFocus = 0x2f7cf6;  // the blue dot of the more dialog's 聚焦
const char kFocusTopic[] = "spotlight-bussiness0";
constexpr std::uint32_t kExitButtonRed = 0xE5484D;  // the focus window's exit buttons
// The bounds a teacher is promised hold for the ordinary build; a sanitized build runs
// every program several times slower and gets that much more.
constexpr long kSlow = testsupport::kSanitizerSlowdown;

long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

bool isFocusWindow(const ScreenWindow& w) { return w.className == "SpotlightWnd" && w.viewable; }

// The highest viewable window on the screen, with the window manager's frames looked
// through: what lies above everything else.
ScreenWindow highestWindow() {
  const auto windows = testsupport::screenWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (it->viewable && it->rect.width > 0) return *it;
  return ScreenWindow();
}

// Every viewable window above the focus window, as "class/title" (empty when the
// focus window lies highest or does not show).
std::string windowsAboveTheFocusWindow() {
  std::string above;
  bool seen = false;
  for (const ScreenWindow& w : testsupport::screenWindows()) {
    if (isFocusWindow(w)) {
      seen = true;
      above.clear();
    } else if (seen && w.viewable && w.rect.width > 0) {
      above += (above.empty() ? "" : ", ") + w.className + "/" + w.title;
    }
  }
  return above;
}

// Sets a variable of this process (children inherit it) until the object goes.
class EnvOverride {
 public:
  EnvOverride(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvOverride() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

class FocusSession : public ::testing::Test {
 protected:
  void SetUp() override {
    out = testsupport::outputDir() + "/classroom";
    fs::remove_all(out);
  }

  // The classroom on its desktop: the whiteboard in front, the toolbar's strip shown.
  void startClassroom() {
    ASSERT_EQ(e2e::startDesktop(x), "");
    room = std::make_unique<e2e::RunningClassroom>(out);
    ASSERT_EQ(room->start(), "");
    ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::toolbarStrip().id != 0; }, 10000));
  }

  // The teacher taps 聚焦 in the more dialog (offered while the whiteboard is in front).
  Clock::time_point tapFocus() {
    EXPECT_EQ(room->pressMoreIcon(kMoreFocus), "");
    return Clock::now();
  }

  // Waits until a click at the screen's centre reaches the focus window: the time
  // since `from` in ms, or -1 after `boundMs` more.
  static long focusWindowAtTheCentre(Clock::time_point from, int boundMs) {
    long ms = -1;
    testsupport::waitUntil([&] {
      if (testsupport::windowAt(960, 540).className != "SpotlightWnd") return false;
      ms = msSince(from);
      return true;
    }, boundMs);
    return ms;
  }

  // Once the focus window shows its shaded picture: the focus window lies highest,
  // and where the strip was (`strip`, taken before the tap) the picture shows, shaded:
  // neither the strip's window nor its white panel.
  void expectNothingOfTheSuiteAboveThePicture(const testsupport::ScreenRect& strip, const std::string& what) {
    const auto stripArea = [&] {
      return testsupport::ScreenRect{strip.x + 8, strip.y + 8, std::max(1, strip.width - 16), std::max(1, strip.height - 16)};
    };
    // The shade fades in over some 150 ms. Waited for on a painted frame (the red exit
    // button in the lower left corner shows), not on a window mapped but not yet painted.
    const testsupport::ScreenRect exitButton{0, 1000, 40, 80};
    const bool shaded = testsupport::waitUntil([&] {
      const testsupport::ScreenImage shot = testsupport::grabScreen();
      return shot.count(kExitButtonRed, exitButton, 16) > 500 &&
             shot.count(testsupport::kStripPanel, stripArea(), 16) == 0;
    }, 3000);
    // Settled: a strip that comes back late would come now.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const testsupport::ScreenImage shot = testsupport::grabScreen();
    shot.savePpm(testsupport::outputDir() + "/" + what + ".ppm");
    EXPECT_TRUE(shaded) << what << ": the strip's white panel shows where the strip was";
    EXPECT_EQ(shot.count(testsupport::kStripPanel, stripArea(), 16), 0) << what << ": the strip's panel shows";
    EXPECT_EQ(windowsAboveTheFocusWindow(), "") << what << ": windows above the focus window";
    const ScreenWindow top = highestWindow();
    EXPECT_EQ(top.className, "SpotlightWnd") << what << ": the highest window is " << top.title;
  }

  testsupport::XSession x;
  std::string out;
  std::unique_ptr<e2e::RunningClassroom> room;
};

// Another desktop of the same user (another display, another bus) runs its own focus
// tool, holding its single instance there. 聚焦 here starts a focus tool of this
// desktop, which covers this screen, above everything, while the other runs on.
TEST_F(FocusSession, AFocusToolOfAnotherDesktopIsNotThisOnesAndOneStartsHere) {
  testsupport::XSession other;
  testsupport::XSessionOptions bare;
  bare.windowManager = false;
  ASSERT_TRUE(other.start(bare)) << other.error();  // sets DISPLAY: the classroom's comes after
  startClassroom();
  const std::string foreign = testsupport::outputDir() + "/other-desktop";
  fs::remove_all(foreign);
  testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, foreign + "/suite");
  testsupport::ChildProcess otherTool;
  {
    // The same user and runtime folder; another display, and a bus found elsewhere.
    EnvOverride display("DISPLAY", other.display());
    EnvOverride home("HOME", foreign);
    EnvOverride config("XDG_CONFIG_HOME", foreign + "/config");
    EnvOverride appdata("APPDATA", foreign + "/config");
    EnvOverride registry("FOLIO_REGISTRY_DIR", foreign + "/registry");
    ASSERT_TRUE(otherTool.start(foreign + "/suite/classbar/bin/spotlight", {}, foreign + "/spotlight.out"));
  }
  const std::string otherLog = foreign + "/suite/classbar/bin/log/Orvo_VEXA_Spotlight.log";
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return testsupport::readFile(otherLog).find("Orvo_VEXA_Spotlight::Run!") != std::string::npos;
  }, 10000)) << otherTool.output();

  const testsupport::ScreenRect strip = testsupport::toolbarStrip().rect;
  const auto tapped = tapFocus();
  const long ms = focusWindowAtTheCentre(tapped, 10000);
  ASSERT_GE(ms, 0) << "no focus window on this desktop; a click at the centre reaches "
                   << testsupport::windowAt(960, 540).title;
  std::printf("focus window of this desktop on top at the centre %ld ms after the tap\n", ms);
  const ScreenWindow focus = testsupport::frontWindow(isFocusWindow);
  EXPECT_EQ(focus.rect.width, 1920);
  EXPECT_EQ(focus.rect.height, 1080);
  expectNothingOfTheSuiteAboveThePicture(strip, "focus-beside-another-desktops");
  EXPECT_TRUE(otherTool.running()) << "the other desktop's focus tool ended";
  EXPECT_EQ(room->say(kFocusTopic, "ebook", "{\"directives\":\"FocusExit\"}"), "");
  EXPECT_TRUE(testsupport::waitUntil([] { return testsupport::frontWindow(isFocusWindow).id == 0; }, 5000));
  otherTool.signal(SIGTERM);
  EXPECT_EQ(otherTool.waitExit(5000), 0) << otherTool.output();
}

// A focus tool of this desktop that does not answer the toolbar's show order (hung,
// or ending): the strip, hidden by the tap, comes back within 1 s of it.
TEST_F(FocusSession, TheStripComesBackWithinASecondWhenNoFocusWindowAnswers) {
  startClassroom();
  // A program of this session named as the focus tool that shows nothing.
  const std::string folder = testsupport::outputDir() + "/silent";
  fs::create_directories(folder);
  testsupport::copyProgram("/bin/sleep", folder, "spotlight");
  testsupport::ChildProcess silent;
  ASSERT_TRUE(silent.start(folder + "/spotlight", {"60"}));
  for (int round = 1; round <= 2; ++round) {
    const auto tapped = tapFocus();
    bool hid = false;
    long back = -1;
    testsupport::waitUntil([&] {
      const bool shown = testsupport::toolbarStrip().id != 0;
      if (!shown) hid = true;
      if (shown && hid) back = msSince(tapped);
      return back >= 0;
    }, 5000);
    std::printf("round %d: the strip %s, back after %ld ms\n", round, hid ? "hid" : "did not hide", back);
    EXPECT_TRUE(hid) << "round " << round << ": the strip did not hide for the focus tool";
    EXPECT_GE(back, 0) << "round " << round << ": the strip did not come back";
    EXPECT_LE(back, 1000 * kSlow) << "round " << round;
    EXPECT_EQ(testsupport::frontWindow(isFocusWindow).id, 0u);
  }
}

// From a cold start (no focus tool runs), 聚焦 shows the focus window on top at the
// screen's centre, on a quiet machine and beside eight busy processes at the lowest
// priority; shown again after it was hidden, it lies on top again within 1 s. Neither
// time does anything of the suite show above the picture. A single cold start is held
// to 1.5 s: the 1 s the teacher is promised is the median of many (the bench's cold
// row, bench/README.md), and one start beside other heavy work on the machine spreads
// to 2 s there; before, a cold start took 2.1 s and more.
TEST_F(FocusSession, FromAColdStartTheFocusWindowIsOnTopAndAgainWithinASecondWithNothingAbove) {
  startClassroom();
  for (const int load : {0, 8}) {
    std::unique_ptr<testsupport::BusyLoad> busy;
    if (load) busy = std::make_unique<testsupport::BusyLoad>(load);
    const std::string what = load ? "busy" : "quiet";
    const testsupport::ScreenRect strip = testsupport::toolbarStrip().rect;
    ASSERT_FALSE(strip.empty()) << what;
    const auto tapped = tapFocus();
    const long cold = focusWindowAtTheCentre(tapped, 10000);
    std::printf("%s: cold start, focus window on top at the centre %ld ms after the tap\n", what.c_str(), cold);
    ASSERT_GE(cold, 0) << what << ": a click at the centre reaches " << testsupport::windowAt(960, 540).title;
    EXPECT_LE(cold, 1500 * kSlow) << what;
    expectNothingOfTheSuiteAboveThePicture(strip, what + "-cold");

    // The focus tool hides (as after an insert) and the strip comes back; then 聚焦
    // shows the running tool again.
    ASSERT_EQ(room->say(kFocusTopic, "toolbar", "{\"order\":\"hideSpotlightWnd\"}"), "");
    ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::frontWindow(isFocusWindow).id == 0; }, 5000));
    ASSERT_EQ(room->say(kFocusTopic, "toolbar",
                        "{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":1}}"), "");
    ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::toolbarStrip().id != 0; }, 5000)) << what;
    const auto again = tapFocus();
    const long warm = focusWindowAtTheCentre(again, 10000);
    std::printf("%s: shown again, on top at the centre %ld ms after the tap\n", what.c_str(), warm);
    ASSERT_GE(warm, 0) << what;
    EXPECT_LE(warm, 1000 * kSlow) << what;
    expectNothingOfTheSuiteAboveThePicture(strip, what + "-again");

    ASSERT_EQ(room->say(kFocusTopic, "ebook", "{\"directives\":\"FocusExit\"}"), "");
    ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::frontWindow(isFocusWindow).id == 0; }, 5000));
    ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::toolbarStrip().id != 0; }, 5000)) << what;
    // The process ends with focus mode: the next tap is a cold start again.
    ASSERT_TRUE(testsupport::waitUntil([] { return platform::find_session_processes("spotlight").empty(); }, 5000));
  }
}

}  // namespace
