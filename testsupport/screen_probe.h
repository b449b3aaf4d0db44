#pragma once
// Looking at the X server's screen in tests: a grab of the root window (what the
// user sees, compositor included) and where a window lies on the screen. Both use
// a connection of their own to $DISPLAY.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row

  bool empty() const { return pixels.empty(); }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Each channel within `tolerance` of the colour's.
  bool near(int x, int y, std::uint32_t rgb, int tolerance = 40) const;
  // Writes a binary PPM; false on failure.
  bool savePpm(const std::string& path) const;
};

// The whole root window; empty on failure.
ScreenImage grabScreen();

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The window's area in root coordinates; all zero when it is unknown.
ScreenRect windowRect(std::uint64_t window);

}  // namespace testsupport
