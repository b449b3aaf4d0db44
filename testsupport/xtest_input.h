#pragma once
// Synthetic pointer input for tests through the X server's XTEST extension, as a
// user's mouse or pen gives it: each motion is its own event, the window under the
// pointer receives it. One connection of its own to $DISPLAY.
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testsupport {

class XTestInput {
 public:
  enum class Pointer {
    // The X server's own pointer: programs receive its input as the mouse's.
    Mouse,
    // A second master pointer of the server, kPenPointer, with its own position:
    // Qt's X plugin takes its XTEST device for a tablet's pen (by the name), so
    // programs receive its input as the pen's tablet events. Made on first use and
    // kept for the server's life; programs started before it learn of it from the
    // server's notice of the new device.
    Pen,
  };
  static constexpr const char* kPenPointer = "aiptek pen";

  explicit XTestInput(Pointer pointer = Pointer::Mouse);
  ~XTestInput();
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // False when there is no display or it lacks the extensions; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  void move(int x, int y);
  void press(int button = 1);
  // Returns once the server has taken the release (within 5 s). The window manager
  // takes each press on a window first (its click-to-focus) and holds the pointer
  // until it lets the press through to the program: the server keeps the pointer's
  // later events meanwhile and then hands them out at the place the pointer has
  // reached by then, not where they were sent. A window manager slow on a loaded
  // machine would so move the press of a stroke sent right after a click to the
  // stroke's end. The release taken, the pointer is let go.
  void release(int button = 1);
  void click(int x, int y, int button = 1);
  // Presses at (x0, y0), moves in `steps` equal motions `stepMs` apart to (x1, y1),
  // releases there.
  void drag(int x0, int y0, int x1, int y1, int steps = 40, int stepMs = 5);
  // The drag above, each event synced, while another pointer taps: after this
  // pointer's `tapAfter`th motion `other` moves to (tapX, tapY), presses and releases
  // there, each 30 ms after the last event of either pointer, and this pointer's next
  // motion comes 30 ms after the tap's release (a press, a release and a press within
  // a millisecond are more than a window manager's button grab takes whole).
  void dragWhileAnotherTaps(XTestInput& other, int tapX, int tapY, int tapAfter, int x0, int y0, int x1, int y1,
                            int steps, int stepMs);
  // A dot at (x, y) (a press and a release there), then `gapMs` after its release
  // the drag above from (x0, y0): a press that soon beside the dot is what Qt
  // turns into a double-click.
  void dotThenDrag(int x, int y, int x0, int y0, int x1, int y1, int steps, int stepMs, int gapMs = 100);
  // Returns once the server has handled every event sent so far.
  void sync();
  // A pen that comes to rest: presses at (x0, y), moves right 8 px at a time, 8 ms
  // apart, to x1 - 24, waits until its ink shows there (untimed: a board the
  // scheduler held back catches up first; -1 when it does not within 5 s), then one
  // motion to (x1, y) and holds still there, the button down. The milliseconds until
  // the screen shows a pixel near `rgb` (within 60 per channel) within 2 px of
  // (x1, y), or -1 when none did within `boundMs`. With `rests` above 1, when none
  // did the same stroke moves on 24 px after 30 ms and comes to rest again, up to
  // `rests` times, and the first rest whose ink shows within `boundMs` counts: one
  // stroke, where the scheduler of a loaded machine can hold one paint back, never
  // every one. The caller releases the button.
  double restingPenInkMs(int x0, int x1, int y, unsigned rgb, int boundMs, int rests = 1);
  // The first of up to `tries` such strokes, each `dy` below the one before (the
  // button released after each), whose ink shows within `boundMs`; -1 when none
  // did; `strokes` (may be null) gets how many strokes were drawn. On a loaded
  // machine the scheduler can hold one paint back, never every one.
  double restingPenInkFirstMs(int x0, int x1, int y, int dy, unsigned rgb, int boundMs, int tries = 3,
                              int* strokes = nullptr);
  // A pen that rests mid-stroke: presses at (x0, y), moves right 8 px at a time,
  // 8 ms apart, to x1 - 72, waits until its ink shows there (untimed: a board the
  // scheduler held back catches up first), then three times holds still `restMs`
  // with the button down and makes one motion 24 px further right (the last one to
  // (x1, y)). The median of the milliseconds from such a motion until the screen
  // shows ink (as above) within 2 px of where it went: one paint the scheduler holds
  // back on a loaded machine does not decide it, a board that waits for something
  // after every rest does. -1 when ink did not show at all (within 5 s of a motion).
  // The caller releases the button.
  double afterRestInkMs(int x0, int x1, int y, unsigned rgb, int restMs);

 private:
  void fake(int type, int detail, int x = 0, int y = 0);
  // Whether the server has `button` of this connection's pointer down.
  bool down(int button);
  // The 5 x 5 pixels around (x, y), as 0xRRGGBB.
  std::vector<unsigned> box(int x, int y);
  // The milliseconds from now until the 5 x 5 pixels around (x, y) show ink of
  // `rgb` (or came much closer to it than `before`), or -1 after `boundMs`.
  double inkShowsMs(int x, int y, const std::vector<unsigned>& before, unsigned rgb, int boundMs);
  // Presses at (x0, y) and moves right 8 px at a time, 8 ms apart, to (to, y) (on
  // the 8 px steps from x0); true once its ink shows there, within 5 s.
  bool strokeCaughtUp(int x0, int to, int y, unsigned rgb);
  // Routes this connection's XTEST input through the pen's master pointer, made
  // when the server has none yet.
  bool throughPen();
  xcb_connection_t* c_ = nullptr;
  unsigned root_ = 0;
  bool ok_ = false;
  std::string error_;
};

}  // namespace testsupport
