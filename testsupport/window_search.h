#pragma once
// Finding a program's window on the test desktop through a connection of the test's
// own: every window of the tree (also inside the window manager's frames) is looked
// at, and one that is gone before its turn is passed over. Programs make and drop
// windows of their own all the time (a toolkit while it starts); a search that reads
// each window with a tool that ends at the first window gone (BadWindow) fails now
// and then, this one never does.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// What a window must have; an empty part asks nothing.
struct WindowQuery {
  pid_t pid = 0;          // _NET_WM_PID
  std::string title;      // _NET_WM_NAME, else WM_NAME, the whole of it
  bool viewable = false;  // mapped, and every window above it too
};

// The windows on $DISPLAY that match, in the order of a walk from the root; empty
// without a display.
std::vector<std::uint64_t> findWindows(const WindowQuery& query);
// Polls until a window matches, at most timeoutMs: the first one found, 0 when none
// came.
std::uint64_t waitForWindow(const WindowQuery& query, int timeoutMs = 10000);

}  // namespace testsupport
