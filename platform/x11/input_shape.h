#pragma once
// Click-through for a window: its X Shape input region, empty (every press and move
// goes to what lies below) or whole (the window takes input again).
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

// False without an X display, without the Shape extension, or when the window is gone.
bool set_input_pass_through(std::uint64_t window_id, bool pass_through);

// Records the calls instead of reaching X while it exists (tests).
class RecordingInputShape {
 public:
  struct Call {
    std::uint64_t window;
    bool passThrough;
    bool operator==(const Call& o) const {
      return window == o.window && passThrough == o.passThrough;
    }
  };
  RecordingInputShape();
  ~RecordingInputShape();
  RecordingInputShape(const RecordingInputShape&) = delete;
  RecordingInputShape& operator=(const RecordingInputShape&) = delete;

  std::vector<Call> calls() const;
  // The last state set for `window`: 1 pass-through, 0 whole, -1 never set.
  int state(std::uint64_t window) const;
  void clear();

 private:
  friend bool set_input_pass_through(std::uint64_t, bool);
  void record(std::uint64_t window, bool pass_through);
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
