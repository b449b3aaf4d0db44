#include "platform/x11/input_shape.h"

#include "platform/x11/shape_request.h"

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
  static const std::vector<xcb_rectangle_t> none;  // an empty input region
  // The whole window (no mask) takes input again.
  return x11::set_shape(window_id, XCB_SHAPE_SK_INPUT, pass_through ? &none : nullptr);
}

}  // namespace platform
