#pragma once
// Windows made and dropped on $DISPLAY as fast as the server takes them (or at a
// pace), over a connection and a thread of their own, for as long as the object
// lives: what a toolkit does now and then while a program starts (Qt, a GL driver),
// all the time. 64 of them are there at any moment, each dropped after 64 more were
// made; unmapped and left alone by the window manager, so nothing shows and the focus
// stays. Beside it, a window search that reads a window gone by then fails at once
// (xdotool's, beside a pause of 5 ms a round, some 10,000 windows a second: 20 of 20
// searches); one that passes over such windows holds.
#include <xcb/xcb.h>

#include <atomic>
#include <thread>

namespace testsupport {

class WindowChurn {
 public:
  // On $DISPLAY (made() stays 0 without one); a pause of `pauseMs` after each round
  // of 64 windows, none for as fast as the server takes them (some 300,000 a second
  // on Xvfb, which slows what else it serves).
  explicit WindowChurn(int pauseMs = 0);
  ~WindowChurn();
  WindowChurn(const WindowChurn&) = delete;
  WindowChurn& operator=(const WindowChurn&) = delete;

  // Windows made so far (each dropped again).
  long made() const { return made_; }

 private:
  xcb_connection_t* c_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<long> made_{0};
};

}  // namespace testsupport
