#include "testsupport/two_pointers.h"

namespace testsupport {

void PrintTo(const TwoPointers& c, std::ostream* out) {
  *out << "the " << c.drawing << (c.eraser ? " wipes" : " draws");
}

std::vector<TwoPointers> everyTwoPointers() {
  return {{"pen", false}, {"mouse", false}, {"pen", true}, {"mouse", true}};
}

std::string twoPointersName(const ::testing::TestParamInfo<TwoPointers>& info) {
  const bool pen = std::string(info.param.drawing) == "pen";
  return std::string(pen ? "Pen" : "Mouse") + (info.param.eraser ? "Wipes" : "Draws") +
         (pen ? "MouseTaps" : "PenTaps");
}

PointerPair::PointerPair(const TwoPointers& c) : penDraws_(std::string(c.drawing) == "pen") {}

std::string missingAlong(const std::function<bool(int x, int y)>& inkAcross, int x0, int x1, int y, int* missing) {
  std::string where;
  *missing = 0;
  for (int x = x0; x <= x1; x += 10) {
    if (inkAcross(x, y)) continue;
    where += " " + std::to_string(x);
    ++*missing;
  }
  return where;
}

}  // namespace testsupport
