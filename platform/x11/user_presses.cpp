#include "platform/x11/user_presses.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>

#include "platform/x11/x11_connection.h"

namespace platform {

namespace {

class X11UserPresses : public UserPresses {
 public:
  ~X11UserPresses() override {
    if (c_) xcb_disconnect(c_);
  }

  bool open() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    int screenNumber = 0;
    c_ = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(c_)) return false;
    // Raw events reach a root listener also while another client holds a grab (a
    // window manager's key binding).
    opcode_ = x11::xinput22(c_);
    if (!opcode_) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return false;
    return x11::selectXInput(c_, it.data->root, XCB_INPUT_DEVICE_ALL_MASTER,
                             XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
  }

  bool pressedSince() override {
    if (pressed_ || !c_) return pressed_;
    // A round trip: every event the server made before it is then in the queue.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (ge->extension == opcode_ &&
            (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS))
          pressed_ = true;
      }
      std::free(event);
    }
    // The answer cannot change any more: nothing more is read or kept for it.
    if (pressed_ || xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
    }
    return pressed_;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  std::uint8_t opcode_ = 0;
  bool pressed_ = false;
};

}  // namespace

std::unique_ptr<UserPresses> watch_user_presses() {
  auto watch = std::make_unique<X11UserPresses>();
  if (!watch->open()) return nullptr;
  return watch;
}

}  // namespace platform
