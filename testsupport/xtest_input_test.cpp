// XTestInput against a window manager that is slow to let a press through: the test
// plays the window manager's click-to-focus itself (a synchronous grab of button 1 on
// a window, which holds the pointer from each press until the grabber lets the press
// go on to the window) and sees where the window's presses land.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

using Clock = std::chrono::steady_clock;
using Point = std::pair<int, int>;

// Holds the first press on `window` for `holdMs`, every later one not at all, until
// destroyed.
class SlowWindowManager {
 public:
  SlowWindowManager(xcb_window_t window, int holdMs) : c_(xcb_connect(nullptr, nullptr)) {
    xcb_generic_error_t* e = xcb_request_check(
        c_, xcb_grab_button_checked(c_, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_BUTTON_INDEX_1, XCB_MOD_MASK_ANY));
    grabbed_ = e == nullptr;
    free(e);
    thread_ = std::thread([this, holdMs] {
      int presses = 0;
      while (!stop_) {
        xcb_generic_event_t* event = xcb_poll_for_event(c_);
        if (!event) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
          if (presses++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
          xcb_allow_events(c_, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
          xcb_flush(c_);
        }
        free(event);
      }
    });
  }
  ~SlowWindowManager() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(c_);
  }
  bool grabbed() const { return grabbed_; }

 private:
  xcb_connection_t* c_;
  bool grabbed_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(XTestInput, APressAfterAClickTheWindowManagerHeldLandsWhereItWasSent) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start({800, 600, false, false})) << session.error();
  xcb_connection_t* app = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(app));
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(app)).data;
  const xcb_window_t window = xcb_generate_id(app);
  const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  xcb_create_window(app, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 600, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  xcb_map_window(app, window);
  free(xcb_get_input_focus_reply(app, xcb_get_input_focus(app), nullptr));

  testsupport::XTestInput input;
  ASSERT_TRUE(input.ok()) << input.error();
  SlowWindowManager wm(window, 300);
  ASSERT_TRUE(wm.grabbed());
  // A tap, then at once a stroke elsewhere: the stroke's press comes while the
  // window manager still holds the tap's.
  input.click(100, 100);
  input.move(200, 300);
  input.sync();
  input.press();
  input.move(600, 300);
  input.release();
  input.sync();

  std::vector<Point> presses;
  int releases = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (releases < 2 && Clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(app);
    if (!event) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const int type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
      auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
      presses.emplace_back(press->event_x, press->event_y);
    }
    releases += type == XCB_BUTTON_RELEASE;
    free(event);
  }
  EXPECT_EQ(presses, (std::vector<Point>{{100, 100}, {200, 300}}));
  xcb_disconnect(app);
}

}  // namespace
