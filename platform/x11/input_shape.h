#pragma once
// Click-through for a window: its X Shape input region, empty (every press and move
// goes to what lies below), a few rectangles of it (only they take input) or whole
// (the window takes input again).
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/x11/visible_shape.h"

namespace platform {

// False without an X display, without the Shape extension, or when the window is gone.
bool set_input_pass_through(std::uint64_t window_id, bool pass_through);
// Only `rects` (window coordinates) of the window take input; presses and moves
// elsewhere go to what lies below. False as above.
bool set_input_region(std::uint64_t window_id, const std::vector<ShapeRect>& rects);

// Records the calls instead of reaching X while it exists (tests).
class RecordingInputShape {
 public:
  struct Call {
    std::uint64_t window;
    bool passThrough;              // false: the whole window takes input
    std::vector<ShapeRect> rects = {};  // when passing through: the parts that still take it
    bool operator==(const Call& o) const {
      return window == o.window && passThrough == o.passThrough && rects == o.rects;
    }
  };
  RecordingInputShape();
  ~RecordingInputShape();
  RecordingInputShape(const RecordingInputShape&) = delete;
  RecordingInputShape& operator=(const RecordingInputShape&) = delete;

  std::vector<Call> calls() const;
  // The last state set for `window`: 1 pass-through (all of it or all but some
  // rectangles), 0 whole, -1 never set.
  int state(std::uint64_t window) const;
  void clear();
  void record(Call call);  // what the shape functions call while it lives

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
