#include "testsupport/window_churn.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace testsupport {
namespace {

// How many of the churn's windows there are at any time: a walk of the desktop
// meets them, and they go while it reads the ones before.
constexpr std::size_t kAlive = 64;

}  // namespace

WindowChurn::WindowChurn(int pauseMs) : c_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(c_)) return;
  thread_ = std::thread([this, pauseMs] {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const char* title = "window churn";
    std::deque<xcb_window_t> alive;
    while (!stop_ && !xcb_connection_has_error(c_)) {
      const xcb_window_t w = xcb_generate_id(c_);
      const std::uint32_t values[] = {1};  // override-redirect: no window manager takes it
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, -10, -10, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                          static_cast<std::uint32_t>(std::strlen(title)), title);
      alive.push_back(w);
      ++made_;
      if (alive.size() > kAlive) {
        xcb_destroy_window(c_, alive.front());
        alive.pop_front();
      }
      // Once a round, wait for the server: the churn goes as fast as it takes them,
      // no faster (a flood would only queue up in this connection).
      if (made_ % kAlive == 0) {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      }
    }
    for (xcb_window_t w : alive) xcb_destroy_window(c_, w);
    xcb_flush(c_);
  });
}

WindowChurn::~WindowChurn() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(c_);
}

}  // namespace testsupport
