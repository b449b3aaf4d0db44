#include "testsupport/screen_watch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>

namespace testsupport {

ScreenWatch::ScreenWatch(std::vector<ScreenRect> areas, std::function<bool(const std::vector<ScreenImage>&)> shows)
    : connection_(xcb_connect(nullptr, nullptr)),
      areas_(std::move(areas)),
      shows_(std::move(shows)),
      thread_([this] { run(); }) {}

ScreenWatch::~ScreenWatch() {
  stop();
  xcb_disconnect(connection_);
}

double ScreenWatch::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  return longestMs_;
}

// A grab shows the screen as it was at some moment between its request and its
// reply: a spell surely lasted from the end of its first round to the start of its
// last, however long a loaded machine makes the rounds.
void ScreenWatch::run() {
  using Clock = std::chrono::steady_clock;
  bool inSpell = false;
  Clock::time_point spellStart;
  std::vector<ScreenImage> shots(areas_.size());
  while (!stopping_) {
    const auto roundStart = Clock::now();
    for (std::size_t i = 0; i < areas_.size(); ++i) shots[i] = grabScreen(connection_, areas_[i]);
    const bool now = shows_(shots);
    const auto roundEnd = Clock::now();
    ++grabs_;
    if (now && !inSpell) spellStart = roundEnd;
    if (now && inSpell)
      longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(roundStart - spellStart).count());
    inSpell = now;
    // A breath for the X server, which the program under test needs as much.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int blackAlongTheEdges(const ScreenImage& shot, const ScreenRect& r, int width) {
  const ScreenRect inner{r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width};
  return shot.count(0x000000, r, 16) - shot.count(0x000000, inner, 16);
}

}  // namespace testsupport
