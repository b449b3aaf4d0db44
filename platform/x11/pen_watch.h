#pragma once
// The pen anywhere on the screen: whether a tablet's pointer (a pen, its eraser end
// or a puck) is on the glass, and when the X server last told of one, whichever
// program's window it moves over. A program hears the pen through its own windows
// only; this is what tells it that the hand on its window belongs to a teacher
// writing in another program's.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Whether an X input device (a slave pointer) of this name, with these absolute axes
// among its valuators, is a tablet's pointer. Decided as Qt's X plugin decides which
// devices' events it hands a program as tablet events, so that the two agree: the
// axes X, Y and pressure make a tablet, and then the name sorts out its touch surface
// and button pads; a few makers' pens are known by name alone.
bool is_tablet_device(const std::string& name, bool absX, bool absY, bool absPressure);

class PenWatch {
 public:
  struct Heard {
    bool tipDown = false;   // a tablet pointer's first button held: its tip on the glass
    int64_t lastMs = -1;    // monotonic_ms() when one was last heard (-1: never): when
                            // the server made its event, not when it was read
  };
  virtual ~PenWatch() = default;
  // The pen as the server has told of it up to this call: every event it made
  // before counts (a round trip to the server).
  virtual Heard heard() = 0;
  // The descriptor that turns readable when the server has told of the pen (-1:
  // none), and reading what it told without waiting: a caller's event loop keeps the
  // news short between its calls to heard().
  virtual int descriptor() const { return -1; }
  virtual void readPending() {}
};

// The X11 watch: the raw motions and button presses and releases of XInput 2 of
// every tablet device, on the root window (which every listener gets, whichever
// window or grab takes the input), on a connection of its own; the device list is
// read again whenever a device comes or goes. Null without an X display or XInput 2.2.
std::unique_ptr<PenWatch> watch_pen();

// A watch the test tells of the pen.
class FakePenWatch : public PenWatch {
 public:
  Heard heard() override { return state; }
  Heard state;
};

}  // namespace platform
