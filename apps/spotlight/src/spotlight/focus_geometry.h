#pragma once
// The arithmetic of the focus window, apart from the window: the spotlight rectangle
// and how presses and moves draw, move and resize it, the action bar's place, the
// zoom's target and steps, the shade's fade and the guide's frames.
#include <string>
#include <vector>

namespace spotlight {

struct FocusPoint {
  int x = 0;
  int y = 0;
  bool operator==(const FocusPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const FocusPoint& o) const { return !(*this == o); }
};

struct FocusRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool contains(const FocusPoint& p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool operator==(const FocusRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// What a press grabbed: -1 nothing, 0 the whole rectangle, 1..8 a handle
// (1 top left, 2 top, 3 top right, 4 left, 5 right, 6 bottom left, 7 bottom,
// 8 bottom right).
enum DragType { kDragNone = -1, kDragMove = 0 };

// The handle under the point and its handle point; -1 without a rectangle or outside.
int hitTest(const FocusRect& rect, FocusPoint point, FocusPoint* handle);
// The corner or edge a new rectangle grows by, from the first and last of at least
// five trail points; -1 with fewer.
int guessDragType(const std::vector<FocusPoint>& trail, FocusPoint* first);

// Everything one press of the pointer follows.
struct DragState {
  FocusRect rect;
  int dragType = kDragNone;
  bool dragging = false;
  FocusPoint beginMouse;
  FocusPoint beginRect;
  std::vector<FocusPoint> trail;
};

// A press; `framed` when a rectangle is placed (its frame shows). A press outside a
// placed rectangle, or during a drag, changes nothing; on the empty capture a new
// rectangle starts at the point (then true).
bool pressAt(DragState& s, FocusPoint point, bool framed);
// A move of the pointer over a window of width x height. True when the press is
// followed (the rectangle may have changed); *showFrame is set when the frame is due
// (more than five moves), *handleAt to where the grabbed handle point went.
bool moveTo(DragState& s, FocusPoint point, int width, int height, bool* showFrame,
            FocusPoint* handleAt = nullptr);

// Action bar: its top left for the rectangle on a screen, with the bar's size and the
// height of the interaction bar that hangs below it.
FocusPoint barPosition(const FocusRect& rect, int barWidth, int barHeight, int interactHeight,
                       int screenWidth, int screenHeight);

// Zoom target: three times the rectangle, kept inside the window with the aspect,
// centred.
FocusRect zoomTarget(const FocusRect& rect, int width, int height);
// One zoom step: progress after the step, and where the picture goes.
double nextZoomProgress(double progress);
FocusRect zoomStepRect(const FocusRect& from, const FocusRect& to, double progress);

// One fade step of the shade's opacity.
inline double nextShadeAlpha(double alpha, double target) { return 0.8 * alpha + 0.2 * target; }
// Whether the fade stops before this step (the step itself still runs).
inline bool shadeFadeDone(bool rising, double alpha, double target) {
  return (rising && alpha >= target - 0.1) || (!rising && alpha <= 200.1);
}

// 0 up to 1024 pixels wide, 1 below 2560, 2 from 2560.
int scaleClassForWidth(int width);

// The guide's frames: row 1..10, column 1..6; the next frame after (row, column), and
// the image attribute of a frame shown at (x, y).
struct GuideFrame {
  int row = 1;
  int column = 1;
};
GuideFrame normaliseGuideFrame(GuideFrame frame);
std::string guideImageAttr(GuideFrame frame, int x, int y);

// The shot number kept in config.ini for today: a positive decimal within int range,
// else 1.
int parseShotIndex(const std::string& text);

}  // namespace spotlight
