#include "testsupport/screen_watch.h"

#include <algorithm>
#include <chrono>

namespace testsupport {

ScreenWatch::ScreenWatch(std::vector<ScreenRect> areas, std::function<bool(const std::vector<ScreenImage>&)> shows)
    : areas_(std::move(areas)), shows_(std::move(shows)), thread_([this] { run(); }) {}

double ScreenWatch::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  return longestMs_;
}

void ScreenWatch::run() {
  using Clock = std::chrono::steady_clock;
  bool inSpell = false;
  Clock::time_point since;
  std::vector<ScreenImage> shots(areas_.size());
  while (!stopping_) {
    for (std::size_t i = 0; i < areas_.size(); ++i) shots[i] = grabScreen(areas_[i]);
    const bool now = shows_(shots);
    const auto at = Clock::now();
    ++grabs_;
    if (now && !inSpell) since = at;
    if (inSpell) longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(at - since).count());
    inSpell = now;
  }
}

int blackAlongTheEdges(const ScreenImage& shot, const ScreenRect& r, int width) {
  const ScreenRect inner{r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width};
  return shot.count(0x000000, r, 16) - shot.count(0x000000, inner, 16);
}

}  // namespace testsupport
