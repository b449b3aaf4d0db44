#pragma once
// A drag that draws the spotlight's frame also on a slow process. The focus window
// shows the frame from the sixth motion it sees, and a busy machine (or a sanitizer
// build) has the window system merge quick motions: each of the first eight motions is
// waited for until the program has logged it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "testsupport/child_process.h"
#include "testsupport/xtest_input.h"

namespace spotlight_test {

// The motions logged in `text` (the focus tool's output or log) from byte `from` on.
inline std::size_t motionsIn(const std::string& text, std::size_t from) {
  static const std::string kMotion = "UpdateButtonPosition";
  std::size_t n = 0;
  for (std::size_t p = text.find(kMotion, from); p != std::string::npos; p = text.find(kMotion, p + 1)) ++n;
  return n;
}

// The motions `program` has logged since its output was `from` bytes long.
inline std::size_t motionsSince(const testsupport::ChildProcess& program, std::size_t from) {
  return motionsIn(program.output(), from);
}

// Presses at (x0, y0), moves in 40 steps to (x1, y1) and releases there;
// `motionsSeen` counts the motions the program has logged so far (its bar's place,
// "UpdateButtonPosition", once per motion).
inline void dragSeen(testsupport::XTestInput& input, const std::function<std::size_t()>& motionsSeen, int x0,
                     int y0, int x1, int y1) {
  input.move(x0, y0);
  input.sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  input.press();
  constexpr int kSteps = 40;
  for (int i = 1; i <= kSteps; ++i) {
    const std::size_t seen = motionsSeen();
    input.move(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
    input.sync();
    if (i <= 8) {
      testsupport::waitUntil([&] { return motionsSeen() > seen; }, 1000);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  input.release();
  input.sync();
}

}  // namespace spotlight_test
