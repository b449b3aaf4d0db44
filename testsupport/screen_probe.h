#pragma once
// Looking at the X server's screen in tests: a grab of the root window (what the
// user sees, compositor included), where a window lies on the screen and which
// windows are there. Each uses a connection of its own to $DISPLAY.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testsupport {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};

// Points are in root coordinates also when the image holds only part of the screen.
struct ScreenImage {
  int left = 0;  // where the first pixel lies on the screen
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row

  bool empty() const { return pixels.empty(); }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y - top) * width + (x - left)];
  }
  // Each channel within `tolerance` of the colour's.
  bool near(int x, int y, std::uint32_t rgb, int tolerance = 40) const;
  // Writes a binary PPM; false on failure.
  bool savePpm(const std::string& path) const;
  // The pixels within `area` (clipped to the image) near the colour: how many, and
  // the rectangle that bounds them (empty when none).
  int count(std::uint32_t rgb, const ScreenRect& area, int tolerance = 8) const;
  ScreenRect bounds(std::uint32_t rgb, const ScreenRect& area, int tolerance = 8) const;
};

// The whole root window; empty on failure.
ScreenImage grabScreen();
// Only `area` of the root window (within the screen): a grab of a few hundred
// kilobytes, which a loaded machine answers in a millisecond or two where the whole
// screen's eight megabytes may take a few hundred, so it tells when something
// appeared there.
ScreenImage grabScreen(const ScreenRect& area);
// The same through a connection the caller holds: a thread that grabs again and again
// opens its connection once, beside other threads' (opening one is not thread-safe
// in the X authority library).
ScreenImage grabScreen(xcb_connection_t* connection, const ScreenRect& area);

// The window's area in root coordinates; all zero when it is unknown.
ScreenRect windowRect(std::uint64_t window);

// The window the window belongs to (WM_TRANSIENT_FOR); 0 when none.
std::uint64_t transientFor(std::uint64_t window);

// A top-level window as the X server has it: a window manager's frame is looked
// through to the program's window; windows that bypass the manager are listed too.
struct ScreenWindow {
  std::uint64_t id = 0;
  std::string className;  // the class part of WM_CLASS
  std::string title;      // _NET_WM_NAME, else WM_NAME
  bool viewable = false;
  ScreenRect rect;        // root coordinates
};
// Bottom to top; a window gone while the list is made is left out.
std::vector<ScreenWindow> screenWindows();
// The front-most viewable window `pick` accepts; id 0 when none.
ScreenWindow frontWindow(const std::function<bool(const ScreenWindow&)>& pick);
// The top-level window a click at (x, y) reaches (windows that let input through
// passed over); id 0 when none but the root.
ScreenWindow windowAt(int x, int y);
// The highest shown top-level window whose area holds (x, y), whether it takes input
// there or not; id 0 when none.
ScreenWindow topWindowAt(int x, int y);

}  // namespace testsupport
