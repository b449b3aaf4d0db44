#pragma once
// Times how long something shows on the screen: grabs parts of it in rounds a
// millisecond apart, on a thread of its own from construction until stop(), and
// keeps the longest spell in which `shows` held for the grabs. A part of a few
// hundred kilobytes comes in a millisecond or two, so a spell of a few frames shows.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "testsupport/screen_probe.h"

namespace testsupport {

class ScreenWatch {
 public:
  // `shows` gets one grab of each of `areas` (root coordinates), in their order.
  ScreenWatch(std::vector<ScreenRect> areas, std::function<bool(const std::vector<ScreenImage>&)> shows);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Ends the grabbing; the longest spell in milliseconds that surely held: from the
  // end of its first round of grabs to the start of its last (a spell of one round
  // counts 0, as does none), so that grabs a loaded machine holds back do not make
  // a short spell long.
  double stop();
  int grabs() const { return grabs_; }  // how many rounds of grabs were looked at

 private:
  void run();

  // Opened before the thread starts and used by it alone.
  xcb_connection_t* connection_ = nullptr;
  std::vector<ScreenRect> areas_;
  std::function<bool(const std::vector<ScreenImage>&)> shows_;
  std::atomic<bool> stopping_{false};
  double longestMs_ = 0;
  std::atomic<int> grabs_{0};
  std::thread thread_;
};

// The pixels near black (each channel within 16) along the inside of `r`'s edges, in
// a band `width` pixels wide: where a window whose clear pixels show black has its
// black frame.
int blackAlongTheEdges(const ScreenImage& shot, const ScreenRect& r, int width);

}  // namespace testsupport
