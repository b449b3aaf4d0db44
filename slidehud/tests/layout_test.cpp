#include <gtest/gtest.h>

#include "slidehud/overlay_layout.h"

namespace slidehud {
namespace {

struct LayoutCase {
  const char* name;
  int height;
  bool bLeft;
  double scale;
  WindowRect goback, exch, pageCtl, preview;
};

TEST(Layout, PlacesTheFourWindowsAlongTheBottomOfA1080pScreen) {
  const LayoutCase cases[] = {
      {"base size, buttons left", 78, true, 1.0,
       {0, 994, 94, 86}, {94, 994, 86, 86}, {1674, 994, 246, 86}, {1674, 20, 246, 962}},
      {"base size, buttons right", 78, false, 1.0,
       {1826, 994, 94, 86}, {1740, 994, 86, 86}, {0, 994, 246, 86}, {0, 20, 246, 962}},
      {"scale 1.5", 117, true, 1.5,
       {0, 951, 141, 129}, {141, 951, 129, 129}, {1551, 951, 369, 129}, {1551, 30, 369, 903}},
      // each value truncated on its own: 1080 - 110.26 -> 969, 110.26 -> 110
      {"height 100", 100, true, 100 / 78.0,
       {0, 969, 120, 110}, {120, 969, 110, 110}, {1604, 969, 315, 110}, {1604, 25, 315, 928}},
      {"twice the base, right", 156, false, 2.0,
       {1732, 908, 188, 172}, {1560, 908, 172, 172}, {0, 908, 492, 172}, {0, 40, 492, 844}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OverlayLayout l = computeLayout(0, 1920, 1080, c.height, c.bLeft);
    EXPECT_DOUBLE_EQ(l.scale, c.scale);
    EXPECT_EQ(l.goback, c.goback);
    EXPECT_EQ(l.exch, c.exch);
    EXPECT_EQ(l.pageCtl, c.pageCtl);
    EXPECT_EQ(l.preview, c.preview);
  }
}

}  // namespace
}  // namespace slidehud
