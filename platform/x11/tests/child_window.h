#pragma once
// The x11_test_window program run as a child: a window of another process.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace x11test {

class ChildWindow {
 public:
  ChildWindow() = default;
  ChildWindow(const ChildWindow&) = delete;
  ChildWindow& operator=(const ChildWindow&) = delete;
  ~ChildWindow() { stop(); }

  // Starts the program and waits (at most 5 s) for its window id; 0 on failure.
  std::uint32_t start(const std::string& className, const std::string& title,
                      const std::string& kind = "");
  void setTitle(const std::string& title);
  // "hide" or "show" the window.
  void command(const std::string& line);
  // Lines the program printed since the window id ("click" per button press).
  int clicks();
  // Its other lines so far, each ended by a line feed (a kept window's watcher output).
  std::string said();
  void stop();  // kills the program; its window goes with its connection
  std::uint32_t id() const { return id_; }

 private:
  bool readLine(std::string* line, int timeout_ms);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::uint32_t id_ = 0;
  std::string buffer_;
  int clicks_ = 0;
  std::string said_;
};

// Polls `ready` every 20 ms until it holds or `timeout_ms` passes. The default bounds
// what the window manager does for a test (manage, map, iconify, activate): it says
// nothing about the code under test, and on a loaded machine openbox once left map and
// activate requests alone for about 9 s before it went on as usual.
bool waitFor(const std::function<bool()>& ready, int timeout_ms = 10000);

// Waits (within waitFor's bound) until the window manager has handled every event the
// X server sent it so far: it answers a request for a window's frame extents in turn.
// An X test ends with it. The server hands a connection that ended its ids for the
// next one's windows, and openbox, behind on a loaded machine, would otherwise let go
// of a window of the test that ended (unmap it, take it out of its frame) under the id
// of the next test's window. False when it did not answer.
bool managerCaughtUp();

}  // namespace x11test
