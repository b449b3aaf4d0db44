#include "platform/x11/input_shape.h"

#include "platform/x11/shape_request.h"

namespace platform {
namespace {

std::mutex g_recorder_mutex;
RecordingInputShape* g_recorder = nullptr;

// Sets the input region: the rectangles, or the whole window when `rects` is null.
bool setInput(std::uint64_t window_id, const std::vector<ShapeRect>* rects) {
  {
    std::lock_guard<std::mutex> lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder->record({window_id, rects != nullptr, rects ? *rects : std::vector<ShapeRect>()});
      return true;
    }
  }
  return x11::set_shape(window_id, XCB_SHAPE_SK_INPUT, rects);
}

}  // namespace

RecordingInputShape::RecordingInputShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  g_recorder = this;
}

RecordingInputShape::~RecordingInputShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  if (g_recorder == this) g_recorder = nullptr;
}

void RecordingInputShape::record(Call call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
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
  static const std::vector<ShapeRect> none;  // an empty input region
  return setInput(window_id, pass_through ? &none : nullptr);
}

bool set_input_region(std::uint64_t window_id, const std::vector<ShapeRect>& rects) {
  return setInput(window_id, &rects);
}

}  // namespace platform
