#pragma once
// What of a window shows on the screen: its X Shape bounding region. Without a
// compositing manager the clear pixels of a translucent window show black; cutting
// the window down to the pixels that hold something lets the windows below show, and
// work, around them.
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct ShapeRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ShapeRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// Only `rects` (window coordinates) of the window show; an empty list shows nothing
// of it (the window stays mapped). False without an X display, without the Shape
// extension, or when the window is gone.
bool set_visible_region(std::uint64_t window_id, const std::vector<ShapeRect>& rects);
// The whole window shows again.
bool set_whole_window_visible(std::uint64_t window_id);

// Records the calls instead of reaching X while it exists (tests).
class RecordingVisibleShape {
 public:
  struct Call {
    std::uint64_t window;
    bool whole;
    std::vector<ShapeRect> rects;  // when not whole
  };
  RecordingVisibleShape();
  ~RecordingVisibleShape();
  RecordingVisibleShape(const RecordingVisibleShape&) = delete;
  RecordingVisibleShape& operator=(const RecordingVisibleShape&) = delete;

  std::vector<Call> calls() const;
  // The last call for `window`; false when there was none.
  bool last(std::uint64_t window, Call* call) const;
  void clear();
  void record(Call call);  // what the shape functions call while it lives

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
