// The X11 layer on a private Xvfb desktop with openbox (and once without a window
// manager), against windows of the x11_test_window program and of this process.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/x11/compositor.h"
#include "platform/x11/global_shortcut.h"
#include "platform/x11/input_shape.h"
#include "platform/x11/keep_on_top.h"
#include "platform/x11/pen_watch.h"
#include "platform/x11/user_presses.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/screen_probe.h"
#include "testsupport/stacking_watch.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

using platform::DesktopWindow;
using platform::DesktopWindows;
using x11test::ChildWindow;
using x11test::serverStackIndex;
using x11test::waitFor;

const DesktopWindow* find(const std::vector<DesktopWindow>& list, std::uint64_t id) {
  for (const auto& w : list)
    if (w.id == id) return &w;
  return nullptr;
}

int indexOf(const std::vector<DesktopWindow>& list, std::uint64_t id) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return static_cast<int>(i);
  return -1;
}

// Whether `a` is listed above `b`.
bool above(DesktopWindows& d, std::uint64_t a, std::uint64_t b) {
  const auto list = d.topLevelWindows();
  const int ia = indexOf(list, a), ib = indexOf(list, b);
  return ia >= 0 && ib >= 0 && ia < ib;
}

bool mapped(std::uint32_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool ok = r && r->map_state != XCB_MAP_STATE_UNMAPPED;
  free(r);
  xcb_disconnect(c);
  return ok;
}

// Whether the window manager has taken the window in (it set WM_STATE).
bool managed(std::uint32_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr);
  bool ok = false;
  if (atom) {
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom->atom, atom->atom, 0, 2), nullptr);
    ok = p && xcb_get_property_value_length(p) > 0;
    free(p);
  }
  free(atom);
  xcb_disconnect(c);
  return ok;
}

// The debug output of this process (its keep-on-top watcher's) while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    platform::set_debug_sink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_ += line + "\n";
    });
  }
  ~DebugCapture() { platform::set_debug_sink(nullptr); }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

class XDesktopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new testsupport::XSession;
    ASSERT_TRUE(session_->start()) << session_->error();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->display().size()) << "no X session";
    desktop_ = platform::make_x11_desktop_windows();
    ASSERT_TRUE(desktop_);
  }
  void TearDown() override { EXPECT_TRUE(x11test::managerCaughtUp()) << "openbox did not catch up"; }

  static testsupport::XSession* session_;
  std::unique_ptr<DesktopWindows> desktop_;
};
testsupport::XSession* XDesktopTest::session_ = nullptr;

TEST_F(XDesktopTest, ListsClientsTopmostFirstWithClassTitleAndActivation) {
  ChildWindow a, b;
  ASSERT_NE(a.start("AlphaClass", "alpha"), 0u);
  ASSERT_NE(b.start("screenClass", "SolvantaVexa-白板"), 0u);
  // Mapped, managed and focused as a new window.
  ASSERT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* wa = find(l, a.id());
    const DesktopWindow* wb = find(l, b.id());
    return wa && wb && wa->visible && wb->visible && indexOf(l, b.id()) < indexOf(l, a.id()) &&
           desktop_->activeWindow() == b.id();
  }));
  const auto list = desktop_->topLevelWindows();
  const DesktopWindow* wb = find(list, b.id());
  ASSERT_TRUE(wb);
  EXPECT_EQ(wb->className, "screenClass");
  EXPECT_EQ(wb->title, "SolvantaVexa-白板");
  EXPECT_TRUE(wb->visible);
  EXPECT_FALSE(wb->minimised);
  EXPECT_FALSE(wb->ownProcess);

  EXPECT_TRUE(desktop_->restoreAndActivate(a.id()));
  EXPECT_TRUE(waitFor([&] { return above(*desktop_, a.id(), b.id()); }));
  EXPECT_TRUE(waitFor([&] { return desktop_->activeWindow() == a.id(); }));

  EXPECT_TRUE(platform::bring_window_to_front(b.id()));
  EXPECT_TRUE(waitFor([&] { return above(*desktop_, b.id(), a.id()); }));
  EXPECT_TRUE(waitFor([&] { return desktop_->activeWindow() == b.id(); }));

  b.setTitle("renamed");
  EXPECT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, b.id());
    return w && w->title == "renamed";
  }));
}

// A window brought in front of the focused one goes over it once, a full-screen one
// too: it never lies under it on the way (the manager restacks a window whose layer
// changes under the focused one), where a watcher of the window in front would see
// the focused one in front again for a moment.
TEST_F(XDesktopTest, AWindowBroughtInFrontOfTheFocusedOneNeverPassesUnderIt) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  for (const char* kind : {"", "fullscreen"}) {
    SCOPED_TRACE(std::string("kind \"") + kind + "\"");
    ChildWindow brought, focused;
    ASSERT_NE(brought.start("BroughtClass", "brought", kind), 0u);
    ASSERT_NE(focused.start("FocusedClass", "focused"), 0u);
    ASSERT_TRUE(desktop_->restoreAndActivate(focused.id()));
    ASSERT_TRUE(waitFor([&] {
      return desktop_->activeWindow() == focused.id() && above(*desktop_, focused.id(), brought.id());
    }));
    ASSERT_TRUE(x11test::managerCaughtUp());
    const std::uint32_t frames[] = {x11test::rootChildOf(c, focused.id()), x11test::rootChildOf(c, brought.id())};

    testsupport::StackingWatch restacks;
    restacks.start();
    EXPECT_TRUE(platform::bring_window_to_front(brought.id()));
    EXPECT_TRUE(waitFor([&] {
      return desktop_->activeWindow() == brought.id() && above(*desktop_, brought.id(), focused.id());
    }));
    ASSERT_TRUE(x11test::managerCaughtUp());
    EXPECT_EQ(restacks.highestOf({frames[0], frames[1]}), (std::vector<std::uint32_t>{frames[0], frames[1]}))
        << "the focused window's frame is " << frames[0] << ", the brought one's " << frames[1];
  }
  xcb_disconnect(c);
}

TEST_F(XDesktopTest, IconifiedIsMinimisedUntilRestored) {
  ChildWindow a;
  ASSERT_NE(a.start("IconClass", "icon"), 0u);
  ASSERT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, a.id());
    return w && w->visible;
  }));
  ASSERT_EQ(testsupport::runTool("xdotool", {"windowminimize", std::to_string(a.id())}), 0);
  EXPECT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, a.id());
    return w && w->minimised && !w->visible;
  }));
  EXPECT_TRUE(desktop_->restoreAndActivate(a.id()));
  EXPECT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, a.id());
    return w && !w->minimised && w->visible && desktop_->activeWindow() == a.id();
  }));
}

TEST_F(XDesktopTest, ExistsUntilDestroyed) {
  ChildWindow a;
  const std::uint32_t id = a.start("GoneClass", "gone");
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(desktop_->exists(id));
  // Gone only once openbox has taken it on: a window that goes while openbox takes it
  // on stays on openbox's list for good, and the next program to connect gets the gone
  // one's ids from the X server, so openbox would leave its first window unmapped.
  ASSERT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, id);
    return w && w->visible;
  }));
  a.stop();
  EXPECT_TRUE(waitFor([&] { return !desktop_->exists(id); }));
  EXPECT_FALSE(desktop_->restoreAndActivate(id));
  EXPECT_FALSE(platform::bring_window_to_front(id));
  EXPECT_FALSE(desktop_->exists(0));
}

TEST_F(XDesktopTest, MinimiseOthersLeavesThisProcessesWindows) {
  ChildWindow other;
  ASSERT_NE(other.start("OtherClass", "other"), 0u);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  x11test::WindowSpec spec;
  spec.className = "OwnClass";
  spec.title = "own";
  const xcb_window_t own = x11test::createWindow(c, spec);
  ASSERT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    return find(l, own) && find(l, other.id());
  }));
  EXPECT_TRUE(find(desktop_->topLevelWindows(), own)->ownProcess);

  desktop_->minimiseOthers();
  EXPECT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, other.id());
    return w && w->minimised;
  }));
  const auto l = desktop_->topLevelWindows();
  ASSERT_TRUE(find(l, own));
  EXPECT_FALSE(find(l, own)->minimised);
  EXPECT_TRUE(find(l, own)->visible);
  xcb_disconnect(c);
}

TEST_F(XDesktopTest, DocksAreUnlistedAndHiddenAndShown) {
  EXPECT_FALSE(desktop_->showDocks(false));  // none yet
  ChildWindow dock;
  ASSERT_NE(dock.start("PanelClass", "panel", "dock"), 0u);
  ASSERT_TRUE(waitFor([&] { return mapped(dock.id()) && managed(dock.id()); }));
  EXPECT_FALSE(find(desktop_->topLevelWindows(), dock.id()));
  EXPECT_TRUE(desktop_->showDocks(false));
  EXPECT_TRUE(waitFor([&] { return !mapped(dock.id()); }));
  EXPECT_TRUE(desktop_->showDocks(true));
  EXPECT_TRUE(waitFor([&] { return mapped(dock.id()); }));
}

TEST_F(XDesktopTest, ShortcutActsOncePerPressAndASecondGrabIsRefused) {
  std::atomic<int> acted{0};
  auto shortcut = platform::make_x11_global_shortcut();
  ASSERT_TRUE(shortcut->start("Super+D", [&] { ++acted; }));

  std::string logged;
  platform::set_debug_sink([&](const std::string& text) { logged += text; });
  auto second = platform::make_x11_global_shortcut();
  EXPECT_FALSE(second->start("Super+D", [] {}));
  platform::set_debug_sink(nullptr);
  EXPECT_NE(logged.find("refused"), std::string::npos) << logged;

  ASSERT_EQ(testsupport::runTool("xdotool", {"key", "super+d"}), 0);
  EXPECT_TRUE(waitFor([&] { return acted == 1; }));
  // Held past the auto-repeat delay: repeats do not act again.
  ASSERT_EQ(testsupport::runTool("xdotool", {"keydown", "super+d", "sleep", "0.9", "keyup",
                                             "super+d"}),
            0);
  EXPECT_TRUE(waitFor([&] { return acted == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(acted, 2);
  // NumLock on: still taken.
  ASSERT_EQ(testsupport::runTool("xdotool", {"key", "Num_Lock", "super+d", "Num_Lock"}), 0);
  EXPECT_TRUE(waitFor([&] { return acted == 3; }));
  shortcut->stop();
  ASSERT_EQ(testsupport::runTool("xdotool", {"key", "super+d"}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(acted, 3);
}

TEST_F(XDesktopTest, KeptWindowStaysAboveAFocusedFullScreenWindow) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  x11test::WindowSpec spec;
  spec.className = "StripClass";
  spec.title = "strip";
  const xcb_window_t strip = x11test::createWindow(c, spec);
  ASSERT_TRUE(waitFor([&] {
    const auto l = desktop_->topLevelWindows();
    const DesktopWindow* w = find(l, strip);
    return w && w->visible;
  }));
  ASSERT_TRUE(platform::keep_window_on_top(strip));

  ChildWindow full;
  ASSERT_NE(full.start("FullClass", "full", "fullscreen"), 0u);
  ASSERT_TRUE(waitFor([&] { return desktop_->activeWindow() == full.id(); }));
  EXPECT_TRUE(waitFor([&] { return serverStackIndex(c, strip) > serverStackIndex(c, full.id()); }));
  // Raised and focused again: the kept window comes back over it.
  EXPECT_TRUE(platform::bring_window_to_front(full.id()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(waitFor([&] { return serverStackIndex(c, strip) > serverStackIndex(c, full.id()); }));

  // Another program's window that the manager leaves alone lands on top, and the
  // kept window comes back over it; once released, it stays below the next one.
  ChildWindow popup;
  ASSERT_NE(popup.start("PopupClass", "popup", "popup"), 0u);
  EXPECT_TRUE(waitFor([&] { return serverStackIndex(c, strip) > serverStackIndex(c, popup.id()); }));
  platform::release_window_from_top(strip);
  ChildWindow popup2;
  ASSERT_NE(popup2.start("PopupClass", "popup2", "popup"), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(serverStackIndex(c, strip), serverStackIndex(c, popup2.id()));
  xcb_disconnect(c);
}

// A kept window its program raises (or shows again) over one kept after it goes
// back under it: a screen-covering layer kept first stays below its strip.
TEST_F(XDesktopTest, KeptWindowsHoldTheOrderTheyWereKeptIn) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  x11test::WindowSpec spec;
  spec.popup = true;
  const xcb_window_t layer = x11test::createWindow(c, spec);
  spec.y = 400;
  const xcb_window_t strip = x11test::createWindow(c, spec);
  ASSERT_TRUE(platform::keep_window_on_top(layer));
  ASSERT_TRUE(platform::keep_window_on_top(strip));
  ASSERT_TRUE(waitFor([&] { return serverStackIndex(c, strip) > serverStackIndex(c, layer); }));
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, layer, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c);
  EXPECT_TRUE(waitFor([&] { return serverStackIndex(c, strip) > serverStackIndex(c, layer); }));
  platform::release_window_from_top(layer);
  platform::release_window_from_top(strip);
  xcb_disconnect(c);
}

// A new connection whose windows get ids from `base`, the slot of a connection that
// ended: the server gives a new connection the lowest free slot, so the lower ones are
// taken by connections held open in `held` (closed by the caller) until that one comes.
xcb_connection_t* connectionWithIdBase(std::uint32_t base, std::vector<xcb_connection_t*>& held) {
  xcb_connection_t* next = xcb_connect(nullptr, nullptr);
  while (xcb_get_setup(next)->resource_id_base != base && held.size() < 64) {
    held.push_back(next);
    next = xcb_connect(nullptr, nullptr);
  }
  return next;
}

// A kept window that ends without being let go (its connection closed) is forgotten
// at once: the X server hands its id on to the next window of a new connection, here
// another program's kept window, which this program's watcher leaves where it is (under
// a window nobody keeps that it lifts its strip over).
TEST_F(XDesktopTest, AKeptWindowThatEndsIsForgottenBeforeItsIdIsHandedOn) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
  x11test::WindowSpec spec;
  spec.mapped = false;
  xcb_connection_t* first = xcb_connect(nullptr, nullptr);
  const std::uint32_t base = xcb_get_setup(first)->resource_id_base;
  const xcb_window_t ended = x11test::createWindow(first, spec);
  ASSERT_TRUE(platform::keep_window_on_top(ended));
  const xcb_window_t strip = x11test::createWindow(c, spec);
  ASSERT_TRUE(platform::keep_window_on_top(strip));
  xcb_map_window(c, strip);
  xcb_flush(c);
  ASSERT_TRUE(waitFor([&] { return at(strip) >= 0; }));
  // Shown last, the window kept first comes to the top and the strip goes back over
  // it: the watcher saw it, and ends its raise before the window ends.
  testsupport::StackingWatch restacks;
  restacks.start();
  xcb_map_window(first, ended);
  xcb_flush(first);
  ASSERT_TRUE(waitFor([&] { return restacks.putAbove(strip, ended); }));
  xcb_disconnect(first);
  ASSERT_TRUE(waitFor([&] { return at(ended) < 0; }));

  std::vector<xcb_connection_t*> held;
  xcb_connection_t* next = connectionWithIdBase(base, held);
  ASSERT_EQ(xcb_get_setup(next)->resource_id_base, base);
  spec.popup = true;
  const xcb_window_t other = x11test::createWindow(next, spec);
  ASSERT_EQ(other, ended);
  const std::uint32_t otherPid = static_cast<std::uint32_t>(getpid()) + 1;
  xcb_change_property(next, XCB_PROP_MODE_REPLACE, other, x11test::atom(next, "_FOLIO_KEPT_ON_TOP"),
                      XCB_ATOM_CARDINAL, 32, 1, &otherPid);
  xcb_map_window(next, other);
  xcb_flush(next);
  ASSERT_TRUE(waitFor([&] { return at(other) >= 0; }));
  const xcb_window_t cover = x11test::createWindow(c, spec);
  xcb_map_window(c, cover);
  xcb_flush(c);
  ASSERT_TRUE(waitFor([&] { return at(cover) >= 0 && at(strip) > at(cover); }));
  EXPECT_LT(at(other), at(cover));
  platform::release_window_from_top(strip);
  for (xcb_connection_t* h : held) xcb_disconnect(h);
  xcb_disconnect(next);
  xcb_disconnect(c);
}

// A window this process keeps under the id of one it kept before, ended meanwhile and
// not yet reported gone, stays kept when the report comes: it is lifted over a window
// nobody keeps shown after it. Each round makes and ends a kept window and keeps a new
// one of that id at once.
TEST_F(XDesktopTest, AWindowKeptUnderTheIdOfOneThatEndedStaysKept) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
  x11test::WindowSpec spec;
  spec.popup = true;
  spec.mapped = false;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    xcb_connection_t* first = xcb_connect(nullptr, nullptr);
    const std::uint32_t base = xcb_get_setup(first)->resource_id_base;
    const xcb_window_t ended = x11test::createWindow(first, spec);
    ASSERT_TRUE(platform::keep_window_on_top(ended));
    xcb_disconnect(first);
    std::vector<xcb_connection_t*> held;
    xcb_connection_t* next = connectionWithIdBase(base, held);
    ASSERT_EQ(xcb_get_setup(next)->resource_id_base, base);
    const xcb_window_t kept = x11test::createWindow(next, spec);
    ASSERT_EQ(kept, ended);
    ASSERT_TRUE(platform::keep_window_on_top(kept));
    xcb_map_window(next, kept);
    xcb_flush(next);
    const xcb_window_t cover = x11test::createWindow(c, spec);
    xcb_map_window(c, cover);
    xcb_flush(c);
    EXPECT_TRUE(waitFor([&] { return at(cover) >= 0 && at(kept) > at(cover); }));
    platform::release_window_from_top(kept);
    xcb_destroy_window(c, cover);
    for (xcb_connection_t* h : held) xcb_disconnect(h);
    xcb_disconnect(next);
  }
  xcb_disconnect(c);
}

// The suite's programs keep their windows on top side by side. Another program's kept
// window shown later (a notice over the toolbar's drawing layer and strip) lies above
// this program's, and the two settle at once: neither lifts its windows back over the
// other's. This program's window shown again comes above the notice; a window nobody
// keeps that lands on top is lifted over by both; a window let go goes under those
// still kept. No watcher ever pauses.
TEST_F(XDesktopTest, KeptWindowsOfTwoProgramsShareTheTopWithoutAFight) {
  DebugCapture debug;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  x11test::WindowSpec spec;
  spec.mapped = false;
  spec.className = "LayerClass";
  spec.x = 0;
  spec.y = 0;
  spec.width = 1920;
  spec.height = 1080;
  const xcb_window_t layer = x11test::createWindow(c, spec);
  spec.className = "StripClass";
  spec.x = 600;
  spec.y = 1000;
  spec.width = 700;
  spec.height = 80;
  const xcb_window_t strip = x11test::createWindow(c, spec);
  ASSERT_TRUE(platform::keep_window_on_top(layer));
  ASSERT_TRUE(platform::keep_window_on_top(strip));
  xcb_map_window(c, strip);  // shown first, still kept above the layer
  xcb_map_window(c, layer);
  xcb_flush(c);
  const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
  ASSERT_TRUE(waitFor([&] { return mapped(layer) && mapped(strip) && at(strip) > at(layer); }));

  testsupport::StackingWatch restacks;
  restacks.start();
  ChildWindow notice;
  ASSERT_NE(notice.start("NoticeClass", "notice", "kept"), 0u);
  EXPECT_TRUE(waitFor([&] { return at(notice.id()) > at(strip) && at(strip) > at(layer); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // a fight would go on meanwhile
  EXPECT_GT(at(notice.id()), at(strip));
  EXPECT_LE(restacks.count(), 4);
  // The window list names the kept windows first, as they lie above the others.
  const auto list = desktop_->topLevelWindows();
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0].id, notice.id());
  EXPECT_EQ(list[0].className, "NoticeClass");
  EXPECT_TRUE(list[0].visible);
  EXPECT_EQ(indexOf(list, strip), 1);
  EXPECT_EQ(indexOf(list, layer), 2);

  const auto showAgain = [&](xcb_window_t w) {
    xcb_unmap_window(c, w);
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] { return !mapped(w); }));
    xcb_map_window(c, w);
    xcb_flush(c);
  };
  restacks.start();
  showAgain(strip);
  EXPECT_TRUE(waitFor([&] { return at(strip) > at(notice.id()) && at(notice.id()) > at(layer); }));

  ChildWindow popup;
  ASSERT_NE(popup.start("PopupClass", "popup", "popup"), 0u);
  EXPECT_TRUE(waitFor([&] {
    const int p = at(popup.id());
    return at(layer) > p && at(strip) > at(layer) && at(notice.id()) > p;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(restacks.count(), 8);

  // Shown again it comes above the others; let go, it goes under the windows that stay
  // kept, the other program's and this one's.
  showAgain(strip);
  ASSERT_TRUE(waitFor([&] { return at(strip) > at(notice.id()) && at(strip) > at(layer); }));
  platform::release_window_from_top(strip);
  EXPECT_TRUE(waitFor([&] { return at(strip) < at(notice.id()) && at(strip) < at(layer); }));
  platform::release_window_from_top(layer);
  EXPECT_EQ(debug.text().find("pausing"), std::string::npos) << debug.text();
  EXPECT_EQ(notice.said().find("pausing"), std::string::npos) << notice.said();
  xcb_disconnect(c);
}

// Maps the windows in one go: the server serves no other connection between two of the
// maps (on a busy machine it would), so every watcher hears of them together.
void mapTogether(xcb_connection_t* c, std::initializer_list<xcb_window_t> windows) {
  xcb_grab_server(c);
  for (const xcb_window_t w : windows) xcb_map_window(c, w);
  xcb_ungrab_server(c);
  xcb_flush(c);
}

// Three hidden windows that bypass the window manager, each made over the ones before it
// (the notice above the others from the start).
struct StripDialogNotice {
  xcb_window_t strip, dialog, notice;
};
StripDialogNotice stripDialogNotice(xcb_connection_t* c) {
  x11test::WindowSpec spec;
  spec.popup = true;
  spec.mapped = false;
  const xcb_window_t strip = x11test::createWindow(c, spec);
  const xcb_window_t dialog = x11test::createWindow(c, spec);
  return {strip, dialog, x11test::createWindow(c, spec)};
}

// A window kept here shown just before another program's kept window lies under it,
// however late this watcher hears of the two maps and however early it lifts the
// window: the server may carry out that lift before the other map, which the other
// program's watcher then answers by lifting its own window. The one shown last stays on
// top; a window kept here shown after both comes above both.
TEST_F(XDesktopTest, AKeptWindowShownJustBeforeAnotherProgramsStaysUnderIt) {
  for (const bool liftedFirst : {false, true}) {
    SCOPED_TRACE(liftedFirst ? "the strip lifted before the other maps" : "the three maps at once");
    ChildWindow other;  // the other program: its watcher keeps the notice
    ASSERT_NE(other.start("OtherClass", "other", "popup"), 0u);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
    const StripDialogNotice made = stripDialogNotice(c);
    const xcb_window_t strip = made.strip, dialog = made.dialog, notice = made.notice;
    ASSERT_TRUE(platform::keep_window_on_top(strip));
    ASSERT_TRUE(platform::keep_window_on_top(dialog));
    other.command("keep " + std::to_string(notice));
    ASSERT_TRUE(waitFor([&] { return other.said().find("kept " + std::to_string(notice)) != std::string::npos; }));
    if (liftedFirst) {
      mapTogether(c, {strip});
      // Over the notice made after it: only this watcher's lift puts it there.
      ASSERT_TRUE(waitFor([&] { return at(strip) > at(notice); }));
      mapTogether(c, {notice, dialog});
    } else {
      mapTogether(c, {strip, notice, dialog});
    }
    EXPECT_TRUE(waitFor([&] { return at(strip) < at(notice) && at(notice) < at(dialog); }))
        << "strip " << at(strip) << ", notice " << at(notice) << ", dialog " << at(dialog) << "\n" << other.said();
    platform::release_window_from_top(strip);
    platform::release_window_from_top(dialog);
    xcb_disconnect(c);
  }
}

// A window kept here shown just before another program's kept window goes under it once
// that program's watcher has lifted it, wherever that one lay when this watcher read the
// two maps: here under a window of that program shown before both and lifted already
// (a notice of this program shown between another's strip and its dialog). The test
// stands in for the other program's watcher, late.
TEST_F(XDesktopTest, AKeptWindowShownJustBeforeAnotherProgramsGoesUnderItOnceItIsLifted) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
  const StripDialogNotice made = stripDialogNotice(c);
  const xcb_window_t strip = made.strip, dialog = made.dialog, notice = made.notice;
  const std::uint32_t otherPid = static_cast<std::uint32_t>(getpid()) + 1;
  for (const xcb_window_t w : {strip, dialog})
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x11test::atom(c, "_FOLIO_KEPT_ON_TOP"), XCB_ATOM_CARDINAL, 32,
                        1, &otherPid);
  ASSERT_TRUE(platform::keep_window_on_top(notice));
  const std::uint32_t top = XCB_STACK_MODE_ABOVE;
  xcb_map_window(c, strip);
  xcb_configure_window(c, strip, XCB_CONFIG_WINDOW_STACK_MODE, &top);
  mapTogether(c, {notice, dialog});
  ASSERT_TRUE(waitFor([&] { return at(notice) < at(dialog); }));  // this watcher has placed it
  xcb_configure_window(c, dialog, XCB_CONFIG_WINDOW_STACK_MODE, &top);
  xcb_flush(c);
  EXPECT_TRUE(waitFor([&] { return at(strip) < at(notice) && at(notice) < at(dialog); }));
  platform::release_window_from_top(notice);
  xcb_disconnect(c);
}

// A kept window with an owner that another program keeps (a writing board over the
// toolbar's drawing layer) lies above it whichever came up last: the owner shown again
// comes to the top and the window goes back just over it, and the two settle at once;
// a window nobody keeps that lands on top, or a focused full-screen one, is lifted
// over by both, the window above its owner. Kept again without the owner, it stays
// under the owner shown after it.
TEST_F(XDesktopTest, KeptWindowWithAnOwnerLiesAboveItWhicheverCameUpLast) {
  DebugCapture debug;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ChildWindow layer;
  ASSERT_NE(layer.start("LayerClass", "layer", "kept-layer"), 0u);
  x11test::WindowSpec spec;
  spec.mapped = false;
  spec.className = "BoardClass";
  spec.x = 960;
  spec.y = 500;
  spec.width = 900;
  spec.height = 500;
  const xcb_window_t board = x11test::createWindow(c, spec);
  ASSERT_TRUE(platform::keep_window_on_top(board, layer.id()));
  xcb_map_window(c, board);
  xcb_flush(c);
  const auto at = [&](std::uint32_t w) { return serverStackIndex(c, w); };
  ASSERT_TRUE(waitFor([&] { return mapped(board) && at(board) > at(layer.id()); }));
  const auto showAgain = [&](ChildWindow& w) {
    w.command("hide");
    ASSERT_TRUE(waitFor([&] { return !mapped(w.id()); }));
    w.command("show");
    ASSERT_TRUE(waitFor([&] { return mapped(w.id()); }));
  };

  testsupport::StackingWatch restacks;
  restacks.start();
  showAgain(layer);
  EXPECT_TRUE(waitFor([&] { return at(board) > at(layer.id()); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // a fight would go on meanwhile
  EXPECT_GT(at(board), at(layer.id()));
  EXPECT_LE(restacks.count(), 4);

  ChildWindow popup;
  ASSERT_NE(popup.start("PopupClass", "popup", "popup"), 0u);
  EXPECT_TRUE(waitFor([&] { return at(board) > at(layer.id()) && at(layer.id()) > at(popup.id()); }));
  ChildWindow full;
  ASSERT_NE(full.start("FullClass", "full", "fullscreen"), 0u);
  ASSERT_TRUE(waitFor([&] { return desktop_->activeWindow() == full.id(); }));
  EXPECT_TRUE(waitFor([&] { return at(board) > at(layer.id()) && at(layer.id()) > at(full.id()); }));

  ASSERT_TRUE(platform::keep_window_on_top(board));
  showAgain(layer);
  EXPECT_TRUE(waitFor([&] { return at(layer.id()) > at(board) && at(board) > at(full.id()); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(at(layer.id()), at(board));
  platform::release_window_from_top(board);
  EXPECT_EQ(debug.text().find("pausing"), std::string::npos) << debug.text();
  EXPECT_EQ(layer.said().find("pausing"), std::string::npos) << layer.said();
  xcb_disconnect(c);
}

TEST_F(XDesktopTest, InputRegionLetsClicksThroughWhereItHasNoPart) {
  ChildWindow below;
  ASSERT_NE(below.start("BelowClass", "below", "popup"), 0u);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  x11test::WindowSpec spec;
  spec.popup = true;  // exactly over the other one
  const xcb_window_t cover = x11test::createWindow(c, spec);
  ASSERT_TRUE(waitFor([&] { return serverStackIndex(c, cover) > serverStackIndex(c, below.id()); }));
  auto click = [] {
    return testsupport::runTool("xdotool", {"mousemove", "200", "200", "click", "1"});
  };

  ASSERT_TRUE(platform::set_input_pass_through(cover, true));
  ASSERT_EQ(click(), 0);
  EXPECT_TRUE(waitFor([&] { return below.clicks() == 1; }));

  ASSERT_TRUE(platform::set_input_pass_through(cover, false));
  ASSERT_EQ(click(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(below.clicks(), 1);

  // Only its top left corner takes input: the corner keeps the pointer, elsewhere it passes.
  ASSERT_TRUE(platform::set_input_region(cover, {{0, 0, 50, 50}}));
  EXPECT_EQ(testsupport::windowAt(120, 120).id, cover);
  ASSERT_EQ(click(), 0);
  EXPECT_TRUE(waitFor([&] { return below.clicks() == 2; }));
  xcb_disconnect(c);
  EXPECT_FALSE(platform::set_input_pass_through(cover, true));  // gone
}

// The watch hears of the compositor from the server's notice of the selection's new
// owner: within a frame or two of the server knowing it, each time it comes and goes.
TEST_F(XDesktopTest, CompositorComingAndGoingIsNoticedWithinAFrameOrTwo) {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::vector<std::pair<bool, Clock::time_point>> seen;
  platform::CompositorWatch watch([&](bool running) {
    std::lock_guard<std::mutex> lock(mutex);
    seen.emplace_back(running, Clock::now());
  });
  EXPECT_FALSE(watch.running());
  EXPECT_FALSE(platform::compositing_manager_running());
  std::vector<std::pair<bool, Clock::time_point>> known;  // when the server knew it, at the latest
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(session_->startCompositor()) << session_->error();
    known.emplace_back(true, Clock::now());
    EXPECT_TRUE(platform::compositing_manager_running());
    EXPECT_TRUE(waitFor([&] { return watch.running(); }));
    session_->stopCompositor();
    known.emplace_back(false, Clock::now());
    EXPECT_FALSE(platform::compositing_manager_running());
    EXPECT_TRUE(waitFor([&] { return !watch.running(); }));
  }
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(seen.size(), known.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, known[i].first) << "change " << i;
    const auto late =
        std::chrono::duration_cast<std::chrono::milliseconds>(seen[i].second - known[i].second);
    EXPECT_LE(late.count(), 40) << "change " << i << " (to " << known[i].first
                                << ") reported " << late.count() << " ms after the server knew it";
  }
}

// A watch counts the presses that come after it began, a key the window manager
// holds for itself (Alt+Tab) as well as a click; moving the pointer is no press.
TEST_F(XDesktopTest, PressesCountFromTheWatchOnAndMotionDoesNot) {
  using testsupport::runTool;
  for (const std::vector<std::string>& press : {std::vector<std::string>{"click", "1"},
                                                std::vector<std::string>{"key", "alt+Tab"}}) {
    ASSERT_EQ(runTool("xdotool", {"mousemove", "10", "10", "click", "1", "key", "a"}), 0);
    auto watch = platform::watch_user_presses();
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->pressedSince()) << "a press from before the watch counted";
    ASSERT_EQ(runTool("xdotool", {"mousemove", "300", "300", "mousemove", "600", "400"}), 0);
    EXPECT_FALSE(watch->pressedSince()) << "motion counted";
    ASSERT_EQ(runTool("xdotool", {press[0], press[1]}), 0);
    EXPECT_TRUE(watch->pressedSince()) << press[0] << " " << press[1];
    EXPECT_TRUE(watch->pressedSince());
  }
}

// The pen that moves over another program's window is heard at once, with its tip
// down while it presses and up after its lift, also when its device came after the
// watch began; the mouse is no pen, and nothing is heard once the pen rests.
TEST_F(XDesktopTest, ThePenOverAnotherProgramsWindowIsHeardAndTheMouseIsNot) {
  ChildWindow other;
  ASSERT_NE(other.start("PenPage", "another program's page"), 0u);
  ASSERT_TRUE(waitFor([&] { return mapped(other.id()); }));
  const testsupport::ScreenRect page = testsupport::windowRect(other.id());
  const int x = page.x + page.width / 2, y = page.y + page.height / 2;
  auto watch = platform::watch_pen();
  ASSERT_TRUE(watch);
  testsupport::XTestInput mouse;
  ASSERT_TRUE(mouse.ok()) << mouse.error();
  mouse.click(x, y);
  mouse.sync();
  EXPECT_EQ(watch->heard().lastMs, -1) << "the mouse was heard as a pen";

  testsupport::XTestInput pen(testsupport::XTestInput::Pointer::Pen);
  ASSERT_TRUE(pen.ok()) << pen.error();
  // (The watch reads of the new device as a program's event loop would.)
  EXPECT_EQ(watch->heard().lastMs, -1);
  const int64_t before = platform::monotonic_ms();
  pen.move(x, y);
  pen.sync();
  platform::PenWatch::Heard heard = watch->heard();
  EXPECT_GE(heard.lastMs, before) << "the pen's motion was not heard";
  EXPECT_FALSE(heard.tipDown);
  pen.press();
  pen.sync();
  EXPECT_TRUE(watch->heard().tipDown);
  pen.release();
  heard = watch->heard();
  EXPECT_FALSE(heard.tipDown);
  const int64_t lifted = heard.lastMs;
  EXPECT_GE(lifted, before);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(watch->heard().lastMs, lifted) << "heard with the pen at rest";
  EXPECT_GE(platform::monotonic_ms() - watch->heard().lastMs, 500);
}

TEST(XDesktopWithoutManager, ListsTheRootsChildrenTopmostFirst) {
  testsupport::XSession session;
  testsupport::XSessionOptions options;
  options.windowManager = false;
  ASSERT_TRUE(session.start(options)) << session.error();
  auto desktop = platform::make_x11_desktop_windows();
  ASSERT_TRUE(desktop);
  ChildWindow a, b;
  ASSERT_NE(a.start("AlphaClass", "alpha"), 0u);
  ASSERT_NE(b.start("BetaClass", "beta"), 0u);
  ASSERT_TRUE(waitFor([&] { return above(*desktop, b.id(), a.id()); }));
  const auto list = desktop->topLevelWindows();
  EXPECT_EQ(find(list, a.id())->className, "AlphaClass");
  EXPECT_TRUE(find(list, a.id())->visible);
  EXPECT_TRUE(platform::bring_window_to_front(a.id()));
  EXPECT_TRUE(waitFor([&] { return above(*desktop, a.id(), b.id()); }));
}

}  // namespace
