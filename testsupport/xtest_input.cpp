#include "testsupport/xtest_input.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace testsupport {

namespace {
// A board the scheduler held back catches up within this; ink that has not shown by
// then is missing.
constexpr int kCatchUpMs = 5000;
}  // namespace

namespace {

// The id of the master pointer named `name` (the server names it "<name> pointer"),
// or 0 when there is none.
xcb_input_device_id_t masterPointer(xcb_connection_t* c, const std::string& name) {
  xcb_input_device_id_t id = 0;
  xcb_input_xi_query_device_reply_t* r =
      xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
  if (!r) return 0;
  for (auto it = xcb_input_xi_query_device_infos_iterator(r); it.rem && id == 0;
       xcb_input_xi_device_info_next(&it)) {
    const std::string device(xcb_input_xi_device_info_name(it.data), it.data->name_len);
    if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER && device == name + " pointer") id = it.data->deviceid;
  }
  free(r);
  return id;
}

}  // namespace

XTestInput::XTestInput(Pointer pointer) {
  c_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c_)) {
    error_ = "no X display";
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  xcb_test_get_version_reply_t* version =
      xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr);
  ok_ = version != nullptr;
  free(version);
  if (!ok_) error_ = "the X server has no XTEST extension";
  if (ok_ && pointer == Pointer::Pen) ok_ = throughPen();
}

bool XTestInput::throughPen() {
  xcb_input_xi_query_version_reply_t* version =
      xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr);
  const bool xi22 = version && (version->major_version > 2 || version->minor_version >= 2);
  free(version);
  if (!xi22) {
    error_ = "the X server has no X input extension 2.2";
    return false;
  }
  xcb_input_device_id_t id = masterPointer(c_, kPenPointer);
  if (id == 0) {
    // An add-master change: its header, the name's length, send-core and enable,
    // then the name padded to four bytes; its length counts four-byte units.
    const std::string name = kPenPointer;
    std::vector<uint8_t> change(sizeof(xcb_input_add_master_t) + (name.size() + 3) / 4 * 4, 0);
    auto* add = reinterpret_cast<xcb_input_add_master_t*>(change.data());
    add->type = XCB_INPUT_HIERARCHY_CHANGE_TYPE_ADD_MASTER;
    add->len = static_cast<uint16_t>(change.size() / 4);
    add->name_len = static_cast<uint16_t>(name.size());
    add->send_core = 1;
    add->enable = 1;
    std::copy(name.begin(), name.end(), change.begin() + sizeof(xcb_input_add_master_t));
    xcb_generic_error_t* e = xcb_request_check(
        c_, xcb_input_xi_change_hierarchy_checked(
                c_, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(change.data())));
    free(e);
    id = masterPointer(c_, kPenPointer);
  }
  if (id == 0) {
    error_ = "the X server made no second master pointer";
    return false;
  }
  // XTEST input goes through the client pointer's own XTEST device.
  xcb_generic_error_t* e = xcb_request_check(c_, xcb_input_xi_set_client_pointer_checked(c_, XCB_NONE, id));
  const bool set = e == nullptr;
  free(e);
  if (!set) error_ = "the pen's master pointer cannot be this connection's";
  return set;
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

double XTestInput::restingPenInkFirstMs(int x0, int x1, int y, int dy, unsigned rgb, int boundMs, int tries,
                                         int* strokes) {
  for (int i = 0; i < tries; ++i) {
    const double ms = restingPenInkMs(x0, x1, y + i * dy, rgb, boundMs);
    release();
    sync();
    if (strokes) *strokes = i + 1;
    if (ms >= 0) return ms;
  }
  return -1;
}

std::vector<unsigned> XTestInput::box(int x, int y) {
  std::vector<unsigned> out;
  xcb_get_image_reply_t* r =
      xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x - 2),
                                            static_cast<int16_t>(y - 2), 5, 5, ~0u),
                          nullptr);
  if (r && xcb_get_image_data_length(r) >= 5 * 5 * 4) {
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    for (int i = 0; i < 25; ++i) out.push_back(data[i] & 0xffffff);
  }
  free(r);
  return out;
}

double XTestInput::inkShowsMs(int x, int y, const std::vector<unsigned>& before, unsigned rgb, int boundMs) {
  using Clock = std::chrono::steady_clock;
  auto distance = [rgb](unsigned p) {
    int d = 0;
    for (int shift : {16, 8, 0})
      d += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff));
    return d;
  };
  auto near = [rgb](unsigned p) {
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > 60) return false;
    return true;
  };
  const auto start = Clock::now();
  for (;;) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::vector<unsigned> now = box(x, y);
    bool ink = false;
    // Ink in the colour, or a thin stroke drawn smooth on a scaled page: a pixel that
    // came much closer to the colour than it was before the stroke.
    for (size_t i = 0; i < now.size() && !ink; ++i)
      ink = near(now[i]) || (i < before.size() && distance(now[i]) + 60 < distance(before[i]));
    if (ink) return ms;
    if (ms > boundMs) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool XTestInput::strokeCaughtUp(int x0, int to, int y, unsigned rgb) {
  const std::vector<unsigned> before = box(to, y);
  move(x0, y);
  sync();
  press();
  sync();
  for (int x = x0 + 8; x <= to; x += 8) {
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    move(x, y);
    sync();
  }
  // Not timed: what follows counts from a board that has drawn the stroke so far.
  return inkShowsMs(to, y, before, rgb, kCatchUpMs) >= 0;
}

double XTestInput::restingPenInkMs(int x0, int x1, int y, unsigned rgb, int boundMs, int rests) {
  constexpr int kStep = 24;
  const int last = x0 + (x1 - kStep - x0) / 8 * 8;  // the last motion before the rest
  std::vector<std::vector<unsigned>> before;
  for (int i = 0; i < std::max(rests, 1); ++i) before.push_back(box(x1 + i * kStep, y));
  if (!strokeCaughtUp(x0, last, y, rgb)) return -1;
  for (size_t i = 0; i < before.size(); ++i) {
    const int x = x1 + static_cast<int>(i) * kStep;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    move(x, y);
    sync();
    const double ms = inkShowsMs(x, y, before[i], rgb, boundMs);
    if (ms >= 0) return ms;
  }
  return -1;
}

double XTestInput::afterRestInkMs(int x0, int x1, int y, unsigned rgb, int restMs) {
  constexpr int kRests = 3, kStep = 24;
  const int rest = x0 + (x1 - kRests * kStep - x0) / 8 * 8;  // where the pen first rests
  std::vector<std::vector<unsigned>> before;
  for (int i = 1; i <= kRests; ++i) before.push_back(box(rest + i * kStep, y));
  if (!strokeCaughtUp(x0, rest, y, rgb)) return -1;
  std::vector<double> ms;
  for (int i = 1; i <= kRests; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(restMs));
    move(rest + i * kStep, y);
    sync();
    const double shown = inkShowsMs(rest + i * kStep, y, before[i - 1], rgb, kCatchUpMs);
    if (shown < 0) return -1;
    ms.push_back(shown);
  }
  std::sort(ms.begin(), ms.end());
  return ms[kRests / 2];
}

void XTestInput::move(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
void XTestInput::press(int button) { fake(XCB_BUTTON_PRESS, button); }
void XTestInput::release(int button) {
  fake(XCB_BUTTON_RELEASE, button);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCatchUpMs);
  while (down(button) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool XTestInput::down(int button) {
  if (!ok_ || button < 1 || button > 5) return false;  // (the core state has buttons 1 to 5)
  // The core state of the connection's pointer: the pen's master for the pen.
  xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
  const bool held = r && (r->mask & (XCB_BUTTON_MASK_1 << (button - 1)));
  free(r);
  return held;
}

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

void XTestInput::dragWhileAnotherTaps(XTestInput& other, int tapX, int tapY, int tapAfter, int x0, int y0, int x1,
                                      int y1, int steps, int stepMs) {
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  move(x0, y0);
  sync();
  pause(30);
  press();
  sync();
  for (int i = 1; i <= steps; ++i) {
    pause(stepMs);
    move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    sync();
    if (i != tapAfter) continue;
    pause(30);
    other.click(tapX, tapY);
    pause(30);
  }
  pause(30);
  release();
  sync();
}

void XTestInput::dotThenDrag(int x, int y, int x0, int y0, int x1, int y1, int steps, int stepMs, int gapMs) {
  move(x, y);
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  press();
  release();
  sync();
  // (The drag waits 30 ms at its start before it presses.)
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, gapMs - 30)));
  drag(x0, y0, x1, y1, steps, stepMs);
}

void XTestInput::sync() {
  if (!ok_) return;
  free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

}  // namespace testsupport
