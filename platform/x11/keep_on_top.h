#pragma once
// Windows that stay above every other program's window, also above a focused window
// that covers the screen (window managers stack those above "always on top"
// windows, and no request to the manager lifts a window over them). A kept window is
// left alone by the window manager (override-redirect: no frame, no focus by the
// manager; it takes the keyboard only when its program activates it), and a watcher
// thread with its own connection follows the stacking changes of the root window
// and raises the kept windows back over anything that came above them, in the order
// they were kept (a dialog kept after its strip stays above the strip).
//
// The windows the suite's programs keep carry a mark (the property
// _FOLIO_KEPT_ON_TOP) and share the top as top-most windows do: a kept window comes
// to the top when it is shown (or when its program raises it), and the watchers never
// lift one over another program's kept window, so the window shown last stays above
// the others and two programs never take turns at the top.
//
// A kept window may have an owner, another kept window (of any program) it belongs
// to, as a tool window belongs to the window it works on: it shares the top like
// the others and always lies above its owner. Whenever the owner comes above it
// (shown again, raised), the watcher lifts it back just over the owner; the owner's
// watcher never lifts the owner over it, so the two settle at once. (A program that
// keeps both keeps the owner first.)
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// Starts keeping the window on top, above `owner_id` when that is not 0 (called again
// for a kept window, it changes the owner); a shown window is briefly unmapped to
// leave the window manager. Best called before the window is first mapped: a map
// request the manager still holds is dropped once the window leaves it. The window
// may be hidden and shown again; it is kept until released or destroyed. False
// without an X display or when the window is gone.
bool keep_window_on_top(std::uint64_t window_id, std::uint64_t owner_id = 0);
// Stops keeping it (the mark goes); it stays out of the window manager's hands, goes
// under the suite's kept windows and keeps that place until something covers it.
void release_window_from_top(std::uint64_t window_id);

// Records the calls instead of reaching X while it exists (tests); the Qt-facing
// keep_on_top records through it on any Qt platform.
class RecordingKeepOnTop {
 public:
  struct Call {
    std::uint64_t window;
    std::uint64_t owner;  // 0: none, or a release
    bool kept;            // false: released
    bool operator==(const Call& o) const {
      return window == o.window && owner == o.owner && kept == o.kept;
    }
  };
  RecordingKeepOnTop();
  ~RecordingKeepOnTop();
  RecordingKeepOnTop(const RecordingKeepOnTop&) = delete;
  RecordingKeepOnTop& operator=(const RecordingKeepOnTop&) = delete;

  // Whether a recorder takes the calls now.
  static bool active();
  std::vector<Call> calls() const;

 private:
  friend bool keep_window_on_top(std::uint64_t, std::uint64_t);
  friend void release_window_from_top(std::uint64_t);
  void record(const Call& call);
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace platform
