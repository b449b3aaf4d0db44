#include "testsupport/xtest_input.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

XTestInput::XTestInput() {
  c_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  xcb_test_get_version_reply_t* version =
      xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr);
  ok_ = version != nullptr;
  free(version);
}

XTestInput::~XTestInput() {
  if (ok_) sync();
  xcb_disconnect(c_);
}

void XTestInput::fake(int type, int detail, int x, int y) {
  if (!ok_) return;
  xcb_test_fake_input(c_, static_cast<uint8_t>(type), static_cast<uint8_t>(detail), XCB_CURRENT_TIME,
                      type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 0);
  xcb_flush(c_);
}

void XTestInput::move(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
void XTestInput::press(int button) { fake(XCB_BUTTON_PRESS, button); }
void XTestInput::release(int button) { fake(XCB_BUTTON_RELEASE, button); }

void XTestInput::click(int x, int y, int button) {
  move(x, y);
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  press(button);
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  release(button);
  sync();
}

void XTestInput::drag(int x0, int y0, int x1, int y1, int steps, int stepMs) {
  move(x0, y0);
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  press();
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  }
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  release();
  sync();
}

void XTestInput::sync() {
  if (!ok_) return;
  free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

}  // namespace testsupport
