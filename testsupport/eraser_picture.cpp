#include "testsupport/eraser_picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "testsupport/xtest_input.h"

namespace testsupport {

bool isEraserPixel(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
  return (b > 120 && b > r + 40) || (lo > 100 && hi - lo < 40);
}

ScreenRect eraserPictureNear(const ScreenImage& s, int x, int y, int reach) {
  const int x0 = std::max(s.left, x - reach), x1 = std::min(s.left + s.width, x + reach);
  const int y0 = std::max(s.top, y - reach), y1 = std::min(s.top + s.height, y + reach);
  if (x1 <= x0 || y1 <= y0) return ScreenRect();
  // The picture is the picture's pixels joined to the one nearest the point (other
  // light or blue things on the screen lie apart from it).
  long nearest = -1, best = 0;
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px)
      if (isEraserPixel(s.at(px, py))) {
        const long d = static_cast<long>(px - x) * (px - x) + static_cast<long>(py - y) * (py - y);
        if (nearest < 0 || d < best) {
          nearest = static_cast<long>(py - y0) * (x1 - x0) + (px - x0);
          best = d;
        }
      }
  if (nearest < 0) return ScreenRect();
  const int w = x1 - x0;
  std::vector<char> seen(static_cast<size_t>(w) * (y1 - y0), 0);
  std::vector<long> todo{nearest};
  seen[static_cast<size_t>(nearest)] = 1;
  int l = x1, t = y1, r = x0 - 1, b = y0 - 1;
  while (!todo.empty()) {
    const long i = todo.back();
    todo.pop_back();
    const int px = x0 + static_cast<int>(i % w), py = y0 + static_cast<int>(i / w);
    l = std::min(l, px);
    r = std::max(r, px);
    t = std::min(t, py);
    b = std::max(b, py);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = px + dx, ny = py + dy;
        if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1) continue;
        const long j = static_cast<long>(ny - y0) * w + (nx - x0);
        if (seen[static_cast<size_t>(j)] || !isEraserPixel(s.at(nx, ny))) continue;
        seen[static_cast<size_t>(j)] = 1;
        todo.push_back(j);
      }
  }
  return ScreenRect{l, t, r - l + 1, b - t + 1};
}

WipeSeen wipeRight(XTestInput& input, int x, int y, int firstMotion, int steps, const ScreenRect& page,
                   int boundMs) {
  using Clock = std::chrono::steady_clock;
  constexpr int kReach = 200;
  WipeSeen seen;
  ScreenRect box;
  input.move(x, y);
  input.press();
  input.sync();
  for (int step = 0; step <= steps; ++step) {
    x += step == 0 ? firstMotion : 2;
    input.move(x, y);
    input.sync();
    const int left = std::max(page.x, x - kReach), top = std::max(page.y, y - kReach);
    const ScreenRect area{left, top, std::min(page.x + page.width, x + kReach) - left,
                          std::min(page.y + page.height, y + kReach) - top};
    const auto until = Clock::now() + std::chrono::milliseconds(boundMs);
    bool onPointer = false;
    do {
      box = eraserPictureNear(grabScreen(area), x, y, kReach);
      seen.centreX = box.x + (box.width - 1) / 2;
      seen.centreY = box.y + (box.height - 1) / 2;
      onPointer = !box.empty() && std::abs(seen.centreX - x) <= 2 && std::abs(seen.centreY - y) <= 2;
      if (!onPointer) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (!onPointer && Clock::now() < until);
    if (box.empty()) {
      seen.offCentre += " none@" + std::to_string(x);
    } else if (!onPointer) {
      seen.offCentre += " " + std::to_string(seen.centreX - x) + "," + std::to_string(seen.centreY - y) + "@" +
                        std::to_string(x);
    }
  }
  seen.picture = box;
  seen.pointerX = x;
  seen.pointerY = y;
  return seen;
}

}  // namespace testsupport
