#pragma once
// Two pointers on one surface at once, each an X pointer of its own with its own
// position: the pen (the server's second pointer, which a program takes for a
// tablet's pen) and the mouse. One draws a stroke or wipes; the other taps on the
// page meanwhile (XTestInput::dragWhileAnotherTaps).
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/xtest_input.h"

namespace testsupport {

struct TwoPointers {
  const char* drawing;  // "pen" or "mouse"; the other taps
  bool eraser;          // wipes with the eraser, else draws with the pen
};
void PrintTo(const TwoPointers& c, std::ostream* out);

// The table of cases (for ::testing::ValuesIn): each pointer draws and wipes while the
// other taps.
std::vector<TwoPointers> everyTwoPointers();
// A case's name: PenDrawsMouseTaps, MouseWipesPenTaps, ...
std::string twoPointersName(const ::testing::TestParamInfo<TwoPointers>& info);

// The pen's pointer and the mouse, one of them drawing. Made before the program
// under test starts, the pen is there when the program looks for tablets.
class PointerPair {
 public:
  explicit PointerPair(const TwoPointers& c);
  bool ok() const { return pen_.ok() && mouse_.ok(); }
  std::string error() const { return pen_.ok() ? mouse_.error() : pen_.error(); }
  XTestInput& drawing() { return penDraws_ ? pen_ : mouse_; }
  XTestInput& other() { return penDraws_ ? mouse_ : pen_; }
  XTestInput& mouse() { return mouse_; }
  const char* otherName() const { return penDraws_ ? "mouse" : "pen"; }

 private:
  XTestInput pen_{XTestInput::Pointer::Pen};
  XTestInput mouse_;
  bool penDraws_;
};

// The columns 10 px apart from x0 to x1 along the row y where `inkAcross(x, y)` finds
// no ink, as " x x ...", and how many in `missing`.
std::string missingAlong(const std::function<bool(int x, int y)>& inkAcross, int x0, int x1, int y, int* missing);

}  // namespace testsupport
