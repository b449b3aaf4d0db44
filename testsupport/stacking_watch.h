#pragma once
// Counts the stacking changes on the X display: the ConfigureNotify events of the
// root window's children (every raise, restack, move or resize of a top-level
// window), over a connection and a thread of its own, from start() on. Two programs
// fighting for the top show as hundreds within a second. It also replays the root's
// stacking order change by change, so a window that lay on top for an instant (too
// short for a look at the screen or a window list to catch) still shows.
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class StackingWatch {
 public:
  StackingWatch();  // on $DISPLAY; count() stays 0 without one
  ~StackingWatch();
  StackingWatch(const StackingWatch&) = delete;
  StackingWatch& operator=(const StackingWatch&) = delete;

  // Counts from 0 again, from events the server generates after this call.
  void start();
  int count() const { return count_; }
  // Whether one of those changes put `window` just above `sibling`.
  bool putAbove(std::uint32_t window, std::uint32_t sibling) const;
  // Which of `windows` (children of the root) lay highest, at start() and after each
  // change since, a repeat left out; 0 while none of them was there.
  std::vector<std::uint32_t> highestOf(const std::vector<std::uint32_t>& windows) const;

 private:
  xcb_connection_t* c_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint16_t> from_{0};  // the sequence number of start()'s request
  std::atomic<int> count_{0};
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed_;  // window, the sibling just under it
  std::vector<std::vector<std::uint32_t>> orders_;  // the root's children, bottom first: at start(), after each change
};

}  // namespace testsupport
