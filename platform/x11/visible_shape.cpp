#include "platform/x11/visible_shape.h"

#include "platform/x11/shape_request.h"

namespace platform {
namespace {

std::mutex g_recorder_mutex;
RecordingVisibleShape* g_recorder = nullptr;

// Sets the bounding shape: the rectangles, or no mask (whole) when `rects` is null.
bool setBounding(std::uint64_t window_id, const std::vector<ShapeRect>* rects) {
  {
    std::lock_guard<std::mutex> lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder->record({window_id, rects == nullptr, rects ? *rects : std::vector<ShapeRect>()});
      return true;
    }
  }
  return x11::set_shape(window_id, XCB_SHAPE_SK_BOUNDING, rects);
}

}  // namespace

RecordingVisibleShape::RecordingVisibleShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  g_recorder = this;
}

RecordingVisibleShape::~RecordingVisibleShape() {
  std::lock_guard<std::mutex> lock(g_recorder_mutex);
  if (g_recorder == this) g_recorder = nullptr;
}

void RecordingVisibleShape::record(Call call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<RecordingVisibleShape::Call> RecordingVisibleShape::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool RecordingVisibleShape::last(std::uint64_t window, Call* call) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->window == window) {
      *call = *it;
      return true;
    }
  return false;
}

void RecordingVisibleShape::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

bool set_visible_region(std::uint64_t window_id, const std::vector<ShapeRect>& rects) {
  return setBounding(window_id, &rects);
}

bool set_whole_window_visible(std::uint64_t window_id) { return setBounding(window_id, nullptr); }

}  // namespace platform
