#include "platform/x11/input_shape.h"

#include <xcb/shape.h>

#include <cstdlib>

#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

std::mutex g_recorder_mutex;
RecordingInputShape* g_recorder = nullptr;

}  // namespace

RecordingInputShape::RecordingInputShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  g_recorder = this;
}

RecordingInputShape::~RecordingInputShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  if (g_recorder == this) g_recorder = nullptr;
}

void RecordingInputShape::record(std::uint64_t window, bool pass_through) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({window, pass_through});
}

std::vector<RecordingInputShape::Call> RecordingInputShape::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

int RecordingInputShape::state(std::uint64_t window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->window == window) return it->passThrough ? 1 : 0;
  return -1;
}

void RecordingInputShape::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

bool set_input_pass_through(std::uint64_t window_id, bool pass_through) {
  {
    std::lock_guard<std::mutex> lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder->record(window_id, pass_through);
      return true;
    }
  }
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(x.get(), &xcb_shape_id);
  if (!shape || !shape->present) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  xcb_void_cookie_t cookie;
  if (pass_through)  // no rectangles: an empty input region
    cookie = xcb_shape_rectangles_checked(x.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                          XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr);
  else  // no mask: back to the window's whole area
    cookie = xcb_shape_mask_checked(x.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0,
                                    XCB_PIXMAP_NONE);
  xcb_generic_error_t* e = xcb_request_check(x.get(), cookie);
  const bool ok = e == nullptr;
  std::free(e);
  return ok;
}

}  // namespace platform
