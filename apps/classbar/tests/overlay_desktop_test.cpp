// The annotation overlay on a real X desktop (Xvfb, openbox, with and without the
// xcompmgr compositor) under a real broker, driven by xdotool: ink over another
// program's window in the pen colour, clicks reaching that window in select mode,
// the eraser, the strip's undo, pages per kind of window, and the overlay over a
// focused full-screen window; without a compositor the programs stay visible around
// the ink.
#include <gtest/gtest.h>

#include <QDir>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/window_ops.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/screen_watch.h"
#include "testsupport/toolbar_strip.h"
#include "testsupport/x_session.h"
#include "testsupport/two_pointers.h"
#include "testsupport/xtest_input.h"
#include "testsupport/suite_layout.h"

namespace kbusd_test {
namespace {

using testsupport::runTool;
using testsupport::ScreenImage;

constexpr std::uint32_t kBlue = 0x10C5FF;  // the pen colour of index 3
constexpr std::uint32_t kWhite = 0xFFFFFF;
const char kShared[] = "shared-bussiness-0";

// One connection to the test display for looking at windows.
class XLook {
 public:
  XLook() : c_(xcb_connect(nullptr, nullptr)) {}
  ~XLook() { xcb_disconnect(c_); }

  // The toolbar's drawing window: a frameless top-level titled "DrawWindow".
  std::uint32_t drawWindow() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr);
    if (!tree) return 0;
    std::uint32_t found = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
      if (name(children[i]) == "DrawWindow") found = children[i];
    std::free(tree);
    return found;
  }

  // How many rectangles make the window's shape of `kind`; -1 when unknown.
  int shapeRects(std::uint32_t w, xcb_shape_kind_t kind) {
    xcb_shape_get_rectangles_reply_t* r =
        xcb_shape_get_rectangles_reply(c_, xcb_shape_get_rectangles(c_, w, kind), nullptr);
    const int n = r ? static_cast<int>(r->rectangles_len) : -1;
    std::free(r);
    return n;
  }
  bool takesInput(std::uint32_t w) { return shapeRects(w, XCB_SHAPE_SK_INPUT) > 0; }

  int stackIndex(std::uint32_t w) { return x11test::serverStackIndex(c_, w); }
  std::uint32_t rootChildOf(std::uint32_t w) { return x11test::rootChildOf(c_, w); }

  // For a click that went astray: which of the root's children the server puts the
  // pointer in (input shapes count), and whether another client holds the pointer.
  std::string pointerTaker() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root), nullptr);
    std::string text = "the pointer is in the root's child " + std::to_string(p ? p->child : 0);
    std::free(p);
    xcb_grab_pointer_reply_t* g = xcb_grab_pointer_reply(
        c_, xcb_grab_pointer(c_, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
        nullptr);
    const int status = g ? g->status : -1;
    std::free(g);
    if (status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    return text + (status == XCB_GRAB_STATUS_ALREADY_GRABBED ? "; another client holds the pointer"
                   : status == XCB_GRAB_STATUS_FROZEN        ? "; the pointer is frozen by a grab"
                                                             : "; no client holds the pointer");
  }

 private:
  std::string name(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::string text;
    if (r) text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                       static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return text;
  }

  xcb_connection_t* c_;
};

// Every pixel of the square of side 5 around (x, y) is near `rgb`.
bool blockNear(const ScreenImage& s, int x, int y, std::uint32_t rgb) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (!s.near(x + dx, y + dy, rgb)) return false;
  return true;
}

bool screenNear(int x, int y, std::uint32_t rgb, int timeoutMs = 3000) {
  return testsupport::waitUntil([&] { return testsupport::grabScreen().near(x, y, rgb); }, timeoutMs);
}

// The pen's ink crosses column x within 4 pixels of row y. A stroke drawn along row y
// lies a pixel or two off it (the ink engine's outline) and is as wide as the pen's
// speed makes it, so row y itself may show no more than the stroke's faint edge.
bool inkAcross(const ScreenImage& s, int x, int y) { return s.count(kBlue, {x, y - 4, 1, 9}, 40) > 0; }

// Waits up to 3 s until the ink crosses there, or with `shown` false until none does.
bool screenInk(int x, int y, bool shown = true) {
  return testsupport::waitUntil([&] { return inkAcross(testsupport::grabScreen(), x, y) == shown; }, 3000);
}

// How many of the points 100 px apart from x 750 to 1150 on row y show the pen's ink.
int inkAlong(const ScreenImage& s, int y) {
  int ink = 0;
  for (int x = 750; x <= 1150; x += 100) ink += inkAcross(s, x, y);
  return ink;
}

// A left-button drag through xdotool, in steps of 20 pixels.
void drag(int x0, int y0, int x1, int y1) {
  ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1"}), 0);
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 20;
  for (int i = 1; i <= steps; ++i)
    ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x0 + (x1 - x0) * i / steps),
                                  std::to_string(y0 + (y1 - y0) * i / steps)}),
              0);
  ASSERT_EQ(runTool("xdotool", {"mouseup", "1"}), 0);
}

void click(int x, int y) {
  ASSERT_EQ(runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
}

class OverlayOnDesktopTest : public BrokerTest {
 protected:
  // `withPen`: with the pen's pointer (`pen`), made before the toolbar, which finds it
  // at its start.
  void start(bool compositor, bool withPen = false) {
    testsupport::XSessionOptions options;
    options.compositor = compositor;
    ASSERT_TRUE(session.start(options)) << session.error();
    if (withPen) {
      pen = std::make_unique<testsupport::XTestInput>(testsupport::XTestInput::Pointer::Pen);
      ASSERT_TRUE(pen->ok()) << pen->error();
    }
    look = std::make_unique<XLook>();
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // the toolbar runs on the test desktop
    const std::string folder = home.path() + "/suite/classbar/bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/config")));
    testsupport::copyProgram(CLASSBAR_PATH, folder);
    std::ofstream(folder + "/config/config.xml") << clientConfigXml("toolbar");
    ASSERT_TRUE(peerLogin(peer, port(), "peer"));
    ASSERT_TRUE(peerSubscribe(peer, "peer", kShared));
    ASSERT_TRUE(classbar.start(folder + "/classbar", {}, "", home.path()));
    ASSERT_TRUE(said("homeRequestUserClass", 10000));
    ASSERT_TRUE(x11test::waitFor([&] { return (draw = look->drawWindow()) != 0; }, 5000));

    // The whiteboard first (the overlay draws over windows in front of it), then the
    // class activity in front.
    ASSERT_NE(board.start("FolioBoard", "SolvantaVexa-白板"), 0u);
    platform::bring_window_to_front(board.id());
    // The first board view costs the toolbar one to two seconds on a loaded two-core
    // machine (later views a few hundred milliseconds). The window the test brings in
    // front next comes at once: the toolbar knows the board behind it as a full-screen
    // scene from the board's first moment in front.
    ASSERT_TRUE(said("\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}", 8000));
  }

  void TearDown() override {
    classbar.signal(SIGTERM);
    if (classbar.waitExit(5000) < 0) classbar.kill();
    // A failed case keeps the toolbar's logs beside its screenshots.
    if (HasFailure()) {
      namespace fs = std::filesystem;
      std::error_code ignored;
      const fs::path kept = testsupport::outputDir() + "/classbar";
      fs::copy(home.path() + "/suite/classbar", kept, fs::copy_options::recursive, ignored);
      fs::remove(kept / "bin" / "classbar", ignored);
    }
    BrokerTest::TearDown();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // A frame on the shared topic whose body holds `text`, within `ms`.
  bool said(const std::string& text, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    KBUS::kbus_requestMsg frame;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !peer.readFrameOfType(frame, 100, kShared, static_cast<int>(left))) return false;
      if (frame.getMsgBody().find(text) != std::string::npos) return true;
    }
  }

  void toFront(x11test::ChildWindow& w, const std::string& ctrlId) {
    platform::bring_window_to_front(w.id());
    ASSERT_TRUE(said("\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"" + ctrlId + "\"}", 3000));
  }

  // The class activity full screen in front, and the pen.
  void activityInFrontWithThePen(x11test::ChildWindow& activity) {
    ASSERT_NE(activity.start("ActivityCard", "SolvantaVexa-课堂活动", "fullscreen"), 0u);
    ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
    ASSERT_NO_FATAL_FAILURE(tool("pen"));
  }

  // A tool word from another program; waits until the overlay takes the mouse (or
  // lets it through, for "select").
  void tool(const std::string& word) {
    ASSERT_TRUE(peer.publish(kShared, MqClientManager::businessMsg(
                                          "toolbar", "{\"directives\":\"switchTools\",\"arg\":{\"tool\":\"" +
                                                         word + "\",\"color\":3}}")));
    const bool wanted = word != "select";
    EXPECT_TRUE(x11test::waitFor([&] { return look->takesInput(draw) == wanted; }, 3000)) << word;
  }

  // With the pen: a stroke along row 750 from x 1300 to 1600, then the eraser word and
  // wipes down across the stroke, each 60 px right of the last, until one wipes it (the
  // word may come after the overlay took the pointer for the pen, which still draws).
  void takesTheEraser(testsupport::XTestInput& mouse) {
    const int stepMs = 10 * testsupport::kSanitizerSlowdown;
    mouse.drag(1300, 750, 1600, 750, 15, stepMs);
    ASSERT_TRUE(screenInk(1580, 750)) << "no stroke for the eraser to wipe";
    ASSERT_NO_FATAL_FAILURE(tool("eraser"));
    for (int x = 1320; x <= 1560; x += 60) {
      mouse.drag(x, 720, x, 780, 10, stepMs);
      if (screenInk(x, 750, false)) return;
    }
    FAIL() << "the overlay never took the eraser";
  }

  testsupport::XSession session;
  std::unique_ptr<testsupport::XTestInput> pen;  // on the test display, with start(.., true)
  RawClient peer;
  testsupport::ChildProcess classbar;
  std::unique_ptr<XLook> look;  // on the test display, once it runs
  std::uint32_t draw = 0;
  x11test::ChildWindow board;
};

TEST_F(OverlayOnDesktopTest, InkOverAFocusedFullScreenWindowClicksThroughInSelectMode) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  const auto rect = testsupport::windowRect(draw);
  EXPECT_EQ(rect.width, 1920);
  EXPECT_EQ(rect.height, 1080);

  x11test::ChildWindow activity;
  ASSERT_NE(activity.start("ActivityCard", "SolvantaVexa-课堂活动", "fullscreen"), 0u);
  ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
  EXPECT_GT(look->stackIndex(draw), look->stackIndex(activity.id()))
      << "the overlay is not above the focused full-screen window";

  // Select mode: clicks reach the window below and draw nothing.
  EXPECT_FALSE(look->takesInput(draw));
  click(960, 400);
  EXPECT_TRUE(x11test::waitFor([&] { return activity.clicks() == 1; }))
      << look->pointerTaker() << "; the activity's is " << look->rootChildOf(activity.id()) << ", the overlay "
      << draw;
  EXPECT_TRUE(screenNear(960, 400, kWhite));

  // Pen: the drag is ink in the pen colour; the window's other pixels stay.
  ASSERT_NO_FATAL_FAILURE(tool("pen"));
  const ScreenImage before = testsupport::grabScreen();
  drag(700, 400, 1200, 400);
  EXPECT_TRUE(screenInk(950, 400)) << "no ink";
  const ScreenImage after = testsupport::grabScreen();
  int changed = 0;
  for (int y = 300; y <= 500; y += 4)
    for (int x = 600; x <= 1300; x += 4)
      if (std::abs(y - 400) > 12 && !after.near(x, y, before.at(x, y), 8)) ++changed;
  EXPECT_EQ(changed, 0) << "pixels away from the stroke changed";
  EXPECT_EQ(activity.clicks(), 1) << "the drag reached the window below";

  // Select again: the ink stays, clicks go through.
  ASSERT_NO_FATAL_FAILURE(tool("select"));
  click(960, 600);
  EXPECT_TRUE(x11test::waitFor([&] { return activity.clicks() == 2; }))
      << look->pointerTaker() << "; the activity's is " << look->rootChildOf(activity.id()) << ", the overlay "
      << draw;
  EXPECT_TRUE(inkAcross(testsupport::grabScreen(), 950, 400));

  // The eraser cuts the stroke where it passes.
  ASSERT_NO_FATAL_FAILURE(tool("eraser"));
  drag(950, 340, 950, 460);
  EXPECT_TRUE(screenInk(950, 400, false)) << "not erased";
  EXPECT_TRUE(inkAcross(testsupport::grabScreen(), 750, 400));

  // The drawing board keeps pages of its own; the activity's come back with it.
  x11test::ChildWindow netpad;
  ASSERT_NE(netpad.start("NetPad", "SolvantaVexa-网络画板", "fullscreen"), 0u);
  ASSERT_NO_FATAL_FAILURE(toFront(netpad, "5"));
  EXPECT_TRUE(screenInk(750, 400, false)) << "the activity's ink over the drawing board";
  ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
  EXPECT_TRUE(screenInk(750, 400)) << "the activity's ink is gone";
}

// The whiteboard in front with the pen: a slide show's page word for another
// window's pages never takes the pointer, whatever page or window it names;
// tool words of the wrong shape change nothing; "select" leaves every click
// with the window in front, and the pen still draws in its colour after.
TEST_F(OverlayOnDesktopTest, PageWordsForOtherWindowsNeverTakeThePointer) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  auto switchTools = [&](const std::string& arg) {
    ASSERT_TRUE(peer.publish(kShared, MqClientManager::businessMsg(
                                          "toolbar", "{\"directives\":\"switchTools\",\"arg\":" + arg + "}")));
  };
  switchTools(R"({"tool":"pen","color":3})");
  for (const char* from : {"desktop", "OTHER", "wps-normal", "screenClass"})
    for (const char* page : {"3", "-1", "1"})
      ASSERT_TRUE(peer.send(KBUS::kbus_requestMsg(
          100, kShared,
          std::string(R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":")") + page + R"(","from":")" +
              from + "\"}}",
          0, 0, "0101")));
  for (const char* arg : {R"({"tool":["pen"],"color":3})", R"({"tool":"pen","color":{"r":1}})", R"("pen")"})
    switchTools(arg);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(look->takesInput(draw)) << "a page word took the pointer from the whiteboard";
  switchTools(R"({"tool":"select"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(look->takesInput(draw));

  // In front of a window with pages of its own the pen draws in its colour.
  x11test::ChildWindow activity;
  ASSERT_NE(activity.start("ActivityCard", "SolvantaVexa-课堂活动", "fullscreen"), 0u);
  ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
  ASSERT_NO_FATAL_FAILURE(tool("pen"));
  drag(700, 400, 1200, 400);
  EXPECT_TRUE(screenInk(950, 400)) << "no ink";
  ASSERT_NO_FATAL_FAILURE(tool("select"));
  click(960, 600);
  EXPECT_TRUE(x11test::waitFor([&] { return activity.clicks() == 1; }));
}

TEST_F(OverlayOnDesktopTest, TheStripsUndoTakesBackTheLastStrokeOverTheWindowInFront) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  x11test::ChildWindow activity;
  ASSERT_NO_FATAL_FAILURE(activityInFrontWithThePen(activity));
  drag(700, 400, 1200, 400);
  drag(700, 600, 1200, 600);
  ASSERT_TRUE(x11test::waitFor([&] {
    const ScreenImage s = testsupport::grabScreen();
    return inkAlong(s, 400) == 5 && inkAlong(s, 600) == 5;
  })) << "the two strokes do not show";

  // The strip stays above the drawing window, so the tap reaches its undo button.
  testsupport::StripButtons strip;
  ASSERT_TRUE(testsupport::findStripButtons(strip, 3000)) << "no pen or eraser shows on the toolbar strip";
  click(strip.undoX, strip.undoY);
  EXPECT_TRUE(x11test::waitFor([&] { return inkAlong(testsupport::grabScreen(), 600) == 0; }))
      << "the last stroke is still there";
  EXPECT_EQ(inkAlong(testsupport::grabScreen(), 400), 5) << "the earlier stroke went too";

  // A pen that comes to rest has ink under it at once; its undo leaves nothing.
  testsupport::XTestInput input;
  int strokes = 0;
  const int restingBoundMs = 35 * testsupport::kSanitizerSlowdown;
  EXPECT_GE(input.restingPenInkFirstMs(700, 1000, 800, 30, kBlue, restingBoundMs, 3, &strokes), 0)
      << "no ink under the resting pen within " << restingBoundMs << " ms (the hold alone takes 50)";
  // (The stroke's outline may taper off a pixel or two before the pen's last point.)
  ASSERT_TRUE(x11test::waitFor([&] { return testsupport::grabScreen().count(kBlue, {993, 793, 14, 14}, 40) > 0; }))
      << "the stroke's end does not show after the release";
  for (int i = 0; i < strokes; ++i) click(strip.undoX, strip.undoY);
  EXPECT_TRUE(x11test::waitFor(
      [&] { return testsupport::grabScreen().count(kBlue, {680, 780, 340, 40 + 30 * (strokes - 1)}, 40) == 0; }))
      << "ink is left after the undo";
}

// Two pointers over the window in front at once, each an X pointer of its own with
// its own position: the pen (the server's second pointer, which the toolbar takes
// for a tablet's pen) and the mouse. One draws a stroke or wipes; the other taps
// elsewhere meanwhile.
using testsupport::TwoPointers;

class TwoPointersOverTheWindowInFront : public OverlayOnDesktopTest,
                                        public ::testing::WithParamInterface<TwoPointers> {};

// A pixel of the eraser's picture over the white window: its grey block and rim, or
// its pink end. The white window and the blue ink, smoothed into the white at its
// edges, are neither.
bool isEraserPicturePixel(std::uint32_t p) {
  const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
  const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
  return (hi < 235 && hi - lo < 30) || (r > g + 40 && r > b + 40);
}

// About 250 ms into a stroke the other pointer taps elsewhere: the stroke is ink
// along its whole length, there is none at the tap, and the drawing pointer's next
// stroke is a stroke of its own: no line joins the two, and one undo takes back the
// second alone. A wipe goes on through every line it crosses after the tap, and the
// eraser's picture is gone after the lift.
TEST_P(TwoPointersOverTheWindowInFront, TheOtherPointersTapNeitherCutsNorJoinsTheStroke) {
  const TwoPointers& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(true, /*withPen=*/true));
  testsupport::PointerPair pointers(c);
  ASSERT_TRUE(pointers.ok()) << pointers.error();
  testsupport::XTestInput& drawing = pointers.drawing();
  testsupport::XTestInput& other = pointers.other();
  testsupport::XTestInput& mouse = pointers.mouse();
  x11test::ChildWindow activity;
  ASSERT_NO_FATAL_FAILURE(activityInFrontWithThePen(activity));
  const int stepMs = 12 * testsupport::kSanitizerSlowdown;
  const int tapX = 1500, tapY = 250;  // on the white window, away from every line
  ScreenImage s;

  if (!c.eraser) {
    // 6-px motions along 300 px; the tap after the 20th, about 250 ms in.
    const int x0 = 700, x1 = 1000, rows[] = {400, 600};
    // The columns 10 px apart along the row without ink, and how many.
    const auto missingAlong = [&](const ScreenImage& shot, int y, int* missing) {
      return testsupport::missingAlong([&](int x, int row) { return inkAcross(shot, x, row); }, x0 + 10, x1 - 10, y,
                                       missing);
    };
    drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, x0, rows[0], x1, rows[0], 50, stepMs);
    drawing.drag(x0, rows[1], x1, rows[1], 50, stepMs);
    // All but the ends, of 29 columns: the engine may thin a stroke's last point or two.
    std::string gaps;
    const bool inked = x11test::waitFor([&] {
      s = testsupport::grabScreen();
      gaps.clear();
      bool whole = true;
      for (const int y : rows) {
        int missing = 0;
        const std::string where = missingAlong(s, y, &missing);
        if (!where.empty()) gaps += " row " + std::to_string(y) + ", x" + where + ";";
        whole = whole && missing <= 2;
      }
      return whole;
    }, 5000);
    EXPECT_TRUE(inked) << "no ink along the strokes at" << gaps << " (the first stroke, with the tap, along row "
                       << rows[0] << ")";
    int atTap = 0, offTheStrokes = 0;
    for (int y = 150; y <= 800; ++y)
      for (int x = 600; x <= 1700; ++x) {
        if (!s.near(x, y, kBlue)) continue;
        atTap += std::abs(x - tapX) <= 10 && std::abs(y - tapY) <= 10;
        offTheStrokes += std::abs(y - rows[0]) > 12 && std::abs(y - rows[1]) > 12;
      }
    EXPECT_EQ(atTap, 0) << "ink at the " << pointers.otherName() << "'s tap";
    EXPECT_LT(offTheStrokes, 30) << "ink off the strokes: the next stroke joined the first";
    if (HasFailure()) s.savePpm(testsupport::outputDir() + "/two_strokes_" + c.drawing + ".ppm");

    testsupport::StripButtons strip;
    ASSERT_TRUE(testsupport::findStripButtons(strip, 3000)) << "no pen or eraser shows on the toolbar strip";
    click(strip.undoX, strip.undoY);
    const bool undone = x11test::waitFor([&] {
      int missing = 0;
      missingAlong(s = testsupport::grabScreen(), rows[1], &missing);
      return missing == 29;
    }, 5000);
    EXPECT_TRUE(undone) << "the undo left the last stroke";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int missing = 0;
    const std::string where = missingAlong(s = testsupport::grabScreen(), rows[0], &missing);
    EXPECT_LE(missing, 2) << "the undo took the stroke before it too: no ink at x" << where;
  } else {
    // Five lines across the wipe's way, drawn with the mouse.
    const int rows[] = {350, 420, 490, 560, 630}, wipeX = 950;
    for (const int y : rows) {
      mouse.drag(700, y, 1200, y, 25, 10 * testsupport::kSanitizerSlowdown);
      ASSERT_TRUE(screenInk(1150, y)) << "no line along row " << y;
    }
    ASSERT_NO_FATAL_FAILURE(takesTheEraser(mouse));
    // Down through the lines in 6-px motions; the tap after the 20th (at row 400).
    drawing.dragWhileAnotherTaps(other, tapX, tapY, 20, wipeX, 280, wipeX, 700, 70, stepMs);
    const auto lift = std::chrono::steady_clock::now();
    std::string left;
    const bool wiped = x11test::waitFor([&] {
      s = testsupport::grabScreen();
      left.clear();
      for (const int y : rows)
        for (const int x : {wipeX - 8, wipeX, wipeX + 8})  // (the eraser is 38 px wide)
          if (inkAcross(s, x, y)) left += " " + std::to_string(x) + "," + std::to_string(y);
      return left.empty();
    }, 3000);
    EXPECT_TRUE(wiped) << "ink left where the eraser went (x,y):" << left;
    for (const int y : rows)
      EXPECT_TRUE(inkAcross(s, wipeX - 150, y) && inkAcross(s, wipeX + 150, y))
          << "the line along row " << y << " wiped past the eraser";
    std::this_thread::sleep_for(std::chrono::seconds(1) - (std::chrono::steady_clock::now() - lift));
    s = testsupport::grabScreen();
    int picture = 0;
    for (int y = 150; y <= 800; ++y)
      for (int x = 600; x <= 1700; ++x) picture += isEraserPicturePixel(s.at(x, y));
    EXPECT_LT(picture, 30) << "pixels of the eraser's picture 1 s after the lift";
  }
  if (HasFailure())
    s.savePpm(testsupport::outputDir() + "/two_pointers_" + c.drawing + (c.eraser ? "_wipes.ppm" : "_draws.ppm"));
}

INSTANTIATE_TEST_SUITE_P(OverlayOnDesktopTest, TwoPointersOverTheWindowInFront,
                         ::testing::ValuesIn(testsupport::everyTwoPointers()), testsupport::twoPointersName);

// A dot, then 100 ms later a press 2 px beside it (Qt sends that press as a
// double-click) and a stroke from there: with the pen the stroke is ink along its
// whole length; with the eraser the second dab wipes on along a stroke.
TEST_F(OverlayOnDesktopTest, APressJustAfterADotBesideItDrawsAndErases) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  x11test::ChildWindow activity;
  ASSERT_NO_FATAL_FAILURE(activityInFrontWithThePen(activity));
  testsupport::XTestInput input;
  ASSERT_TRUE(input.ok());
  const int stepMs = 10 * testsupport::kSanitizerSlowdown;

  // Down from beside a dot.
  input.dotThenDrag(700, 400, 702, 401, 702, 561, 16, stepMs);
  std::string missing;
  EXPECT_TRUE(x11test::waitFor([&] {
    missing.clear();
    const ScreenImage s = testsupport::grabScreen();
    for (int y = 410; y <= 550; y += 10)
      if (s.count(kBlue, {694, y, 17, 1}, 40) == 0) missing += " " + std::to_string(y - 400);
    return missing.empty();
  })) << "no ink this far below the dot:" << missing;

  // The eraser's dab on a stroke, and 100 ms later a wipe begun beside it.
  drag(700, 700, 1200, 700);
  ASSERT_TRUE(screenInk(1150, 700)) << "no stroke to wipe";
  // The overlay takes the pointer for the pen already: the eraser is known to be in
  // hand once it wipes a stroke of its own (off row 700).
  ASSERT_NO_FATAL_FAILURE(takesTheEraser(input));
  input.dotThenDrag(800, 700, 802, 701, 950, 701, 15, stepMs);
  EXPECT_TRUE(screenInk(910, 700, false)) << "the second dab's wipe left the ink it went over";
  EXPECT_TRUE(inkAcross(testsupport::grabScreen(), 1150, 700)) << "ink wiped past the wipe";
}

// A compositor starts after the toolbar and ends while the ink is up, in select mode
// (the programs work under the ink) and with the pen: the screen shows black for a
// frame at most, then the window in front with the ink over it.
TEST_F(OverlayOnDesktopTest, TheScreenDoesNotGoBlackWhenTheCompositorComesOrGoes) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  // Not black: a compositor that starts shows the desktop before the windows.
  ASSERT_TRUE(session.paintDesktop(0x3c7dc4));
  x11test::ChildWindow activity;
  ASSERT_NE(activity.start("ActivityCard", "SolvantaVexa-课堂活动", "fullscreen"), 0u);
  ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
  ASSERT_NO_FATAL_FAILURE(tool("pen"));
  ASSERT_TRUE(x11test::waitFor([&] { return look->shapeRects(draw, XCB_SHAPE_SK_BOUNDING) == 1; }))
      << "the overlay does not show the desktop's picture";
  drag(700, 400, 1200, 400);
  ASSERT_TRUE(screenInk(950, 400)) << "no ink";

  auto windowAndInkShow = [] {
    return x11test::waitFor([] {
      const ScreenImage s = testsupport::grabScreen();
      return s.near(100, 100, kWhite) && inkAcross(s, 950, 400);
    });
  };
  // A frame of a screen that shows 60 a second is 17 ms (an idle machine takes less),
  // a loaded one adds to it; a compositor watched by polling took 200 to 500.
  const double boundMs = 100.0 * testsupport::kSanitizerSlowdown;
  for (const char* mode : {"select", "pen"}) {
    ASSERT_NO_FATAL_FAILURE(tool(mode));
    for (const bool starts : {true, false}) {
      SCOPED_TRACE(std::string(mode) + (starts ? ", the compositor starts" : ", the compositor ends"));
      ASSERT_TRUE(windowAndInkShow()) << "the window in front and the ink do not show";
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the overlay is settled

      // Two columns of the screen away from the ink and the strip, black both.
      testsupport::ScreenWatch watch({{100, 0, 1, 1080}, {1800, 0, 1, 1080}},
                                     [](const std::vector<ScreenImage>& shots) {
                                       for (const ScreenImage& column : shots)
                                         if (column.empty() ||
                                             column.count(0x000000, {column.left, 0, 1, 1080}, 16) < 1080 * 9 / 10)
                                           return false;
                                       return true;
                                     });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (starts) {
        ASSERT_TRUE(session.startCompositor()) << session.error();
      } else {
        session.stopCompositor();
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const double blackMs = watch.stop();
      std::cout << mode << (starts ? ", starts" : ", ends") << ": the screen was black for " << blackMs << " ms ("
                << watch.grabs() << " grabs)\n";
      EXPECT_LE(blackMs, boundMs);
    }
  }
  EXPECT_TRUE(windowAndInkShow()) << "the window in front and the ink do not show at the end";
}

TEST_F(OverlayOnDesktopTest, WithoutACompositorTheProgramsShowAroundTheInk) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  // A window of 300 x 200 where the window manager puts it.
  x11test::ChildWindow activity;
  ASSERT_NE(activity.start("ActivityCard", "SolvantaVexa-课堂活动"), 0u);
  ASSERT_NO_FATAL_FAILURE(toFront(activity, "14"));
  const auto old = testsupport::windowRect(activity.id());
  const int cx = old.x + 150, cy = old.y + 100;
  EXPECT_TRUE(screenNear(cx, cy, kWhite)) << "the overlay hides the window";

  // Pen: the desktop as it was when the pen was taken, with the ink over it.
  ASSERT_NO_FATAL_FAILURE(tool("pen"));
  EXPECT_TRUE(x11test::waitFor([&] { return look->shapeRects(draw, XCB_SHAPE_SK_BOUNDING) == 1; }))
      << "the overlay does not show";
  drag(cx - 100, cy, cx + 100, cy);
  EXPECT_TRUE(screenInk(cx, cy)) << "no ink";
  ASSERT_EQ(runTool("xdotool", {"windowmove", std::to_string(activity.id()), std::to_string(old.x),
                                std::to_string(old.y + 60)}),
            0);
  ASSERT_TRUE(x11test::waitFor([&] { return testsupport::windowRect(activity.id()).y >= old.y + 40; }))
      << "the window did not move";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int top = old.y + 15, below = old.y + 200 + 15;  // left by the move, newly covered
  ScreenImage s = testsupport::grabScreen();
  EXPECT_TRUE(blockNear(s, cx, top, kWhite) && !blockNear(s, cx, below, kWhite))
      << "the overlay shows the live desktop, not the picture";

  // Select: the live window shows, moved, with the ink over it, and takes clicks.
  ASSERT_NO_FATAL_FAILURE(tool("select"));
  EXPECT_TRUE(x11test::waitFor([&] {
    const ScreenImage now = testsupport::grabScreen();
    return blockNear(now, cx, below, kWhite) && !blockNear(now, cx, top, kWhite);
  })) << "the live desktop does not show";
  EXPECT_TRUE(inkAcross(testsupport::grabScreen(), cx, cy)) << "the ink is gone";
  click(cx, below);
  EXPECT_TRUE(x11test::waitFor([&] { return activity.clicks() == 1; }));
}

}  // namespace
}  // namespace kbusd_test
