// spotlight as the toolbar starts it, on a private X desktop (Xvfb 1920x1080, openbox)
// over a focused full-screen window of another program: it covers the screen with the
// frozen desktop, fades the shade in, runs the guide, follows XTest drags, switches
// the light, zooms and ends by its exit button. No bus: the switches do it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "apps/spotlight/tests/drag_seen.h"
#include "platform/named_lock.h"
#include "platform/x11/tests/child_window.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/stacking_watch.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"
#include "testsupport/suite_layout.h"
#include "testsupport/sanitizer_build.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScreenImage;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kShade = 0x373737;  // white under black at 200/255

struct Rect {
  int l = 0, t = 0, r = 0, b = 0;
};

// The last "m_focusRect" and bar position the program logged.
bool lastRect(const std::string& out, Rect* rect) {
  static const std::regex re("m_focusRect: l=(-?\\d+), t=(-?\\d+), r=(-?\\d+), b=(-?\\d+)");
  bool found = false;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
    *rect = {std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
    found = true;
  }
  return found;
}
bool lastBar(const std::string& out, int* x, int* y) {
  static const std::regex re("pos：x=(-?\\d+), y=(-?\\d+)");
  bool found = false;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it) {
    *x = std::stoi((*it)[1]);
    *y = std::stoi((*it)[2]);
    found = true;
  }
  return found;
}

// The program's folder as laid out, in the private home.
fs::path layOutProgram(const std::string& home) {
  const fs::path bin = fs::path(home) / "suite/classbar/bin";
  fs::create_directories(bin);
  const fs::path layout = fs::path(SPOTLIGHT_PATH).parent_path();
  testsupport::copyProgram(SPOTLIGHT_PATH, bin.string());
  fs::copy(layout / "skin", bin / "skin", fs::copy_options::recursive);
  fs::copy(layout / "config", bin / "config", fs::copy_options::recursive);
  fs::copy(layout.parent_path().parent_path() / "package.json", bin.parent_path().parent_path() / "package.json");
  return bin;
}

// Grabs `area` of the screen until `shows` holds of it (at most `limitMs`): when the
// grab that first showed it was asked for, -1 when none did. A grab of the whole
// screen would not do: on a loaded machine one takes up to some 400 ms, and the one
// under way when the window appears decides the time. The last grab stays in *shot.
int msUntilShown(const testsupport::ScreenRect& area, const std::function<bool(const ScreenImage&)>& shows,
                 ScreenImage* shot, int limitMs = 3000) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    *shot = testsupport::grabScreen(area);
    if (!shot->empty() && shows(*shot)) return ms;
    if (ms > limitMs) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(SpotlightProcess, FocusSessionOverAFullScreenWindow) {
  kbusd_test::TempHome home;
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  const std::string shots = testsupport::outputDir() + "/process";
  fs::remove_all(shots);
  fs::create_directories(shots);

  const fs::path bin = layOutProgram(home.path());

  x11test::ChildWindow desktop;
  ASSERT_NE(desktop.start("FullClass", "full", "fullscreen"), 0u);

  testsupport::ChildProcess spotlight;
  const std::string log = shots + "/spotlight.out";
  ASSERT_TRUE(spotlight.start((bin / "spotlight").string(),
                              {"--login=1", "--eBook=0", "--firstUse=1", "--interact=1", "--inClass=1"}, log,
                              bin.string()));
  testsupport::ScreenWindow window;
  ASSERT_TRUE(testsupport::waitUntil([&] {
    window = testsupport::frontWindow([](const testsupport::ScreenWindow& w) {
      return w.className == "SpotlightWnd" && w.viewable;
    });
    return window.id != 0;
  })) << spotlight.output();
  EXPECT_EQ(window.title, "SolvantaVexa-聚焦");
  EXPECT_EQ(window.rect.width, 1920);
  EXPECT_EQ(window.rect.height, 1080);

  // A second start ends at once with 0 and leaves the first alone.
  testsupport::ChildProcess second;
  ASSERT_TRUE(second.start((bin / "spotlight").string(), {"--login=1"}, shots + "/second.out", bin.string()));
  EXPECT_EQ(second.waitExit(5000), 0);

  // The frozen desktop (white) under the shade at 200; the guide in the middle once its
  // sheet of frames is read (in the background: seconds on a busy machine).
  ScreenImage shot;
  ASSERT_TRUE(testsupport::waitUntil([&] {
    shot = testsupport::grabScreen();
    return !shot.empty() && shot.near(50, 50, kShade, 6);
  }, 5000)) << std::hex << (shot.empty() ? 0 : shot.at(50, 50));
  EXPECT_TRUE(shot.near(50, 1000 - 200, kShade, 6));
  EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::grabScreen({630, 760, 20, 20}).near(640, 770, 0x1A1D24, 12); },
                                     10000));
  shot = testsupport::grabScreen();
  shot.savePpm(shots + "/1-guide.ppm");

  testsupport::XTestInput input;
  ASSERT_TRUE(input.ok());
  const size_t beforeDrag = spotlight.output().size();
  spotlight_test::dragSeen(input, [&] { return spotlight_test::motionsSince(spotlight, beforeDrag); }, 500, 300, 1000,
                           600);
  Rect r;
  ASSERT_TRUE(testsupport::waitUntil([&] { return lastRect(spotlight.output(), &r) && r.r > 900; }, 3000))
      << spotlight.output();
  EXPECT_EQ(r.l, 500);
  EXPECT_EQ(r.t, 300);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    shot = testsupport::grabScreen();
    return shot.near((r.l + r.r) / 2, (r.t + r.b) / 2, kWhite, 4) && shot.near(50, 50, kShade, 6);
  }, 3000));
  EXPECT_TRUE(shot.near(r.l - 20, (r.t + r.b) / 2, kShade, 6));  // outside, left of the frame
  shot.savePpm(shots + "/2-rectangle.ppm");

  // Move the whole rectangle, then resize it by its bottom right corner.
  input.drag((r.l + r.r) / 2, (r.t + r.b) / 2, (r.l + r.r) / 2 + 100, (r.t + r.b) / 2 + 50, 20, 5);
  Rect moved;
  ASSERT_TRUE(testsupport::waitUntil([&] { return lastRect(spotlight.output(), &moved) && moved.l != r.l; }, 3000));
  EXPECT_EQ(moved.l - r.l, 100);
  EXPECT_EQ(moved.t - r.t, 50);
  EXPECT_EQ(moved.r - moved.l, r.r - r.l);
  input.drag(moved.r, moved.b, moved.r - 200, moved.b - 100, 20, 5);
  Rect resized;
  ASSERT_TRUE(testsupport::waitUntil([&] { return lastRect(spotlight.output(), &resized) && resized.r != moved.r; }, 3000));
  EXPECT_EQ(resized.l, moved.l);
  EXPECT_EQ(resized.t, moved.t);
  EXPECT_EQ(resized.r, moved.r - 200);
  EXPECT_EQ(resized.b, moved.b - 100);

  // The light switch: the surroundings black, then back.
  int barX = 0, barY = 0;
  ASSERT_TRUE(lastBar(spotlight.output(), &barX, &barY));
  input.click(barX + 28, barY + 30);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    shot = testsupport::grabScreen();
    return shot.near(50, 50, 0x000000, 2);
  }, 3000)) << std::hex << shot.at(50, 50);
  shot.savePpm(shots + "/3-light-off.ppm");
  input.click(barX + 28, barY + 30);
  ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::grabScreen().near(50, 50, kShade, 6); }, 3000));

  // The zoom: the picture grows on the dark zoom view.
  input.click(barX + 56 + 28, barY + 30);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    shot = testsupport::grabScreen();
    return shot.near(50, 50, 0x101216, 4) && shot.near(960, 540, kWhite, 4);
  }, 3000));
  shot.savePpm(shots + "/4-zoom.ppm");
  EXPECT_TRUE(fs::exists(bin / "focus_scale.png"));

  // The exit button ends focus mode and the program; the work files go.
  input.click(40, 1050);
  EXPECT_EQ(spotlight.waitExit(5000), 0) << spotlight.output();
  for (const char* file : {"focus_full.bmp", "focus_cut.bmp", "focus_scale.png"})
    EXPECT_FALSE(fs::exists(bin / file)) << file;
  platform::NamedLock lock("Orvo_BS_Spotlight_662c07dd-b465-44e1-ae70-3c112d945a6d");
  EXPECT_TRUE(lock.held());
}

// The notices over another program's focused full-screen window (white) and over a
// full-screen layer a third program keeps on top (as the toolbar keeps its drawing
// window; white too): the message box of a class-interaction button outside a class,
// and after a save, once the focus window has hidden and the other window has the
// focus again, the saved notice: each on the screen within 0.3 s of its click. The
// notice and the layer settle at once: a few stacking changes, and neither program's
// keep-on-top watcher pauses for a fight.
TEST(SpotlightProcess, NoticesShowOverAFocusedFullScreenWindow) {
  kbusd_test::TempHome home;
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  const std::string shots = testsupport::outputDir() + "/process-notices";
  fs::remove_all(shots);
  fs::create_directories(shots);
  const fs::path bin = layOutProgram(home.path());
  // A client mode that keeps the interaction button.
  std::ofstream(bin.parent_path().parent_path() / "package.json", std::ios::trunc)
      << R"({"name":"folio","version":"1.0.0","clientMode":1,"assistantMode":0})";
  x11test::ChildWindow desktop;
  ASSERT_NE(desktop.start("FullClass", "full", "fullscreen"), 0u);
  x11test::ChildWindow layer;
  ASSERT_NE(layer.start("LayerClass", "layer", "kept-layer"), 0u);

  testsupport::ChildProcess spotlight;
  ::setenv("FOLIO_DEBUG_OUTPUT", "1", 1);  // the watcher's lines in its output
  ASSERT_TRUE(spotlight.start((bin / "spotlight").string(),
                              {"--login=1", "--eBook=0", "--firstUse=0", "--interact=1", "--inClass=0"},
                              shots + "/spotlight.out", bin.string()));
  ::unsetenv("FOLIO_DEBUG_OUTPUT");
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return testsupport::grabScreen().near(50, 50, kShade, 6);
  }, 8000 * testsupport::kSanitizerSlowdown)) << spotlight.output();
  testsupport::XTestInput input;
  ASSERT_TRUE(input.ok());
  const size_t beforeDrag = spotlight.output().size();
  spotlight_test::dragSeen(input, [&] { return spotlight_test::motionsSince(spotlight, beforeDrag); }, 500, 300, 1000,
                           600);
  Rect r;
  int barX = 0, barY = 0;
  ASSERT_TRUE(testsupport::waitUntil([&] { return lastRect(spotlight.output(), &r) && r.r > 900; }, 3000))
      << spotlight.output();
  ASSERT_TRUE(lastBar(spotlight.output(), &barX, &barY));

  // The interaction bar below the action bar (its buttons from x 31, 70 each), then
  // "抢答" with the look of no class: the box, centred on the screen.
  input.click(barX + 224 + 31, barY + 30);
  ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::grabScreen().near(barX + 40, barY + 100, kWhite, 4); },
                                     3000));
  input.click(barX + 31 + 175, barY + 95);
  input.sync();
  const testsupport::ScreenRect box{672, 400, 576, 280};
  const testsupport::ScreenRect firstLine{box.x + 32, box.y + 56 + 36, box.width - 64, 44};
  ScreenImage shot;
  const int boxMs = msUntilShown(box, [&](const ScreenImage& s) {
    return s.near(box.x + 20, box.y + 28, 0xF2F4F7, 4) && s.count(0x1A1A1A, firstLine, 60) > 200;
  }, &shot);
  testsupport::grabScreen().savePpm(shots + "/1-message-box.ppm");
  ASSERT_GE(boxMs, 0) << "the message box did not show";
  EXPECT_LE(boxMs, 300 * testsupport::kSanitizerSlowdown);
  input.click(box.centreX(), box.y + 280 - 32 - 24);  // "确定"
  ASSERT_TRUE(testsupport::waitUntil([&] { return !testsupport::grabScreen().near(box.x + 20, box.y + 28, 0xF2F4F7, 4); },
                                     3000));

  // The save hides the focus window: the notice (320x60 in the middle of the work
  // area, white text on its dark bar) shows over the full-screen windows.
  testsupport::StackingWatch restacks;
  restacks.start();
  input.click(barX + 168 + 28, barY + 30);
  input.sync();
  const testsupport::ScreenRect toast{800, 540, 320, 60};
  const testsupport::ScreenRect text{toast.x + 50, toast.y + 8, 200, 44};
  const int toastMs = msUntilShown(toast, [&](const ScreenImage& s) {
    return s.count(0x303540, toast, 24) > toast.width * toast.height / 2 && s.count(kWhite, text, 60) > 100;
  }, &shot);
  testsupport::grabScreen().savePpm(shots + "/2-saved-toast.ppm");
  ASSERT_GE(toastMs, 0) << "the saved notice did not show";
  EXPECT_LE(toastMs, 300 * testsupport::kSanitizerSlowdown);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000 - std::min(toastMs, 1000)));
  std::printf("message box after %d ms, saved notice after %d ms; %d stacking changes within 1 s of the save\n",
              boxMs, toastMs, restacks.count());
  EXPECT_LE(restacks.count(), 6);
  EXPECT_EQ(spotlight.waitExit(6000), 0) << spotlight.output();
  EXPECT_EQ(spotlight.output().find("keep on top"), std::string::npos) << spotlight.output();
  EXPECT_EQ(layer.said().find("keep on top"), std::string::npos) << layer.said();
}

}  // namespace
