// The focus window's arithmetic: handles, drags, the bar's place, zoom and fade.
#include <gtest/gtest.h>

#include "apps/spotlight/src/spotlight/focus_geometry.h"

namespace {

using spotlight::DragState;
using spotlight::FocusPoint;
using spotlight::FocusRect;

TEST(FocusGeometry, HandleSquaresAndTheirOrder) {
  struct Case {
    FocusRect rect;
    FocusPoint point;
    int type;
    FocusPoint handle;
  } cases[] = {
      {{100, 100, 400, 300}, {100, 100}, 1, {100, 100}},
      {{100, 100, 400, 300}, {119, 119}, 1, {100, 100}},   // half size 20 above 150 x 150
      {{100, 100, 400, 300}, {120, 120}, 0, {100, 100}},   // right and bottom edges excluded
      {{100, 100, 400, 300}, {250, 90}, 2, {250, 100}},
      {{100, 100, 400, 300}, {395, 305}, 8, {400, 300}},
      {{100, 100, 400, 300}, {405, 200}, 5, {400, 200}},
      {{100, 100, 400, 300}, {500, 500}, -1, {}},
      {{100, 100, 250, 300}, {115, 200}, 0, {100, 100}},   // 150 wide: half size 10
      {{100, 100, 250, 300}, {109, 200}, 4, {100, 200}},
      // A narrow rectangle: the left-middle handle (4) is tested before the
      // bottom-left corner (6), the bottom edge (7) before the right edge (5).
      {{100, 100, 130, 110}, {105, 105}, 1, {100, 100}},
      {{100, 100, 120, 130}, {105, 122}, 4, {100, 115}},
      {{100, 100, 120, 130}, {115, 122}, 7, {110, 130}},
      {{0, 0, 0, 0}, {0, 0}, -1, {}},                      // no rectangle
  };
  for (const Case& c : cases) {
    FocusPoint handle{-1, -1};
    const int type = spotlight::hitTest(c.rect, c.point, &handle);
    EXPECT_EQ(type, c.type) << c.point.x << "," << c.point.y;
    if (c.type >= 0) {
      EXPECT_TRUE(handle == c.handle) << c.point.x << "," << c.point.y;
    }
  }
}

TEST(FocusGeometry, DirectionGuessFromTheFirstMoves) {
  auto trail = [](FocusPoint first, FocusPoint last) {
    return std::vector<FocusPoint>{first, first, first, first, last};
  };
  struct Case {
    FocusPoint last;
    int type;
  } cases[] = {{{100, 150}, 7}, {{100, 50}, 2}, {{100, 100}, -1}, {{50, 150}, 6},
               {{50, 50}, 1},   {{50, 100}, 4}, {{150, 150}, 8},  {{150, 50}, 3}, {{150, 100}, 5}};
  for (const Case& c : cases) {
    FocusPoint first;
    EXPECT_EQ(spotlight::guessDragType(trail({100, 100}, c.last), &first), c.type);
    EXPECT_TRUE(first == (FocusPoint{100, 100}));
  }
  EXPECT_EQ(spotlight::guessDragType({{1, 1}, {2, 2}, {3, 3}, {4, 4}}, nullptr), -1);
}

// Draws from a press by moves; returns the state.
DragState draw(FocusPoint from, FocusPoint to, int moves, bool* framed = nullptr) {
  DragState s;
  spotlight::pressAt(s, from, false);
  bool frame = false;
  for (int i = 1; i <= moves; ++i) {
    bool show = false;
    spotlight::moveTo(s, {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves},
                      1920, 1080, &show);
    frame = frame || show;
  }
  if (framed) *framed = frame;
  return s;
}

TEST(FocusGeometry, DrawingANewRectangle) {
  bool framed = false;
  // Down and right: the press point stays the top left corner.
  DragState s = draw({400, 300}, {800, 600}, 40, &framed);
  EXPECT_EQ(s.dragType, 8);
  EXPECT_TRUE(framed);
  EXPECT_EQ(s.rect.left, 400);
  EXPECT_EQ(s.rect.top, 300);
  EXPECT_NEAR(s.rect.right, 800 + 50, 60);  // offset by the first move
  EXPECT_GT(s.rect.bottom, 560);
  // Five moves or fewer leave no frame and no size.
  s = draw({400, 300}, {420, 320}, 5, &framed);
  EXPECT_FALSE(framed);
  EXPECT_EQ(s.rect.width(), 0);
  // Straight down grabs the bottom edge.
  s = draw({400, 300}, {400, 700}, 20);
  EXPECT_EQ(s.dragType, 7);
}

TEST(FocusGeometry, HandleDragsKeepTheMinimumAndTheOppositeSide) {
  DragState s;
  s.rect = {100, 100, 400, 300};
  spotlight::pressAt(s, {100, 100}, true);  // top left corner
  ASSERT_EQ(s.dragType, 1);
  bool frame = false;
  spotlight::moveTo(s, {600, 600}, 1920, 1080, &frame);
  EXPECT_TRUE(s.rect == (FocusRect{360, 260, 400, 300}));
  // Bottom right corner dragged past the top left.
  s = DragState();
  s.rect = {100, 100, 400, 300};
  spotlight::pressAt(s, {400, 300}, true);
  ASSERT_EQ(s.dragType, 8);
  spotlight::moveTo(s, {0, 0}, 1920, 1080, &frame);
  EXPECT_TRUE(s.rect == (FocusRect{100, 100, 140, 140}));
  // Left edge past the screen's left side: clamped at 0.
  s = DragState();
  s.rect = {100, 100, 400, 300};
  spotlight::pressAt(s, {100, 200}, true);
  ASSERT_EQ(s.dragType, 4);
  spotlight::moveTo(s, {-50, 200}, 1920, 1080, &frame);
  EXPECT_EQ(s.rect.left, 0);
  EXPECT_EQ(s.rect.right, 400);
}

TEST(FocusGeometry, MovingTheWholeRectangleStopsAtTheEdgesWithItsSize) {
  DragState s;
  s.rect = {100, 100, 400, 300};
  spotlight::pressAt(s, {250, 200}, true);
  ASSERT_EQ(s.dragType, 0);
  bool frame = false;
  spotlight::moveTo(s, {2500, 1500}, 1920, 1080, &frame);
  EXPECT_TRUE(s.rect == (FocusRect{1620, 880, 1920, 1080}));
  spotlight::moveTo(s, {-900, -900}, 1920, 1080, &frame);
  EXPECT_TRUE(s.rect == (FocusRect{0, 0, 300, 200}));
  // A press outside a placed rectangle follows nothing.
  DragState t;
  t.rect = {100, 100, 400, 300};
  spotlight::pressAt(t, {900, 900}, true);
  EXPECT_FALSE(t.dragging);
  EXPECT_FALSE(spotlight::moveTo(t, {950, 950}, 1920, 1080, &frame));
  EXPECT_TRUE(t.rect == (FocusRect{100, 100, 400, 300}));
}

TEST(FocusGeometry, ActionBarPlace) {
  struct Case {
    const char* what;
    FocusRect rect;
    FocusPoint at;
  } cases[] = {
      {"below", {500, 300, 900, 600}, {529, 600}},
      {"above by the interaction bar", {500, 700, 900, 1000}, {529, 640}},
      {"inside the top", {500, 100, 900, 1000}, {529, 120}},
      {"pushed back at the right", {1700, 300, 1900, 600}, {1578, 600}},
      {"pushed back at the left", {0, 300, 100, 600}, {0, 600}},
  };
  for (const Case& c : cases) {
    const FocusPoint at = spotlight::barPosition(c.rect, 342, 120, 60, 1920, 1080);
    EXPECT_TRUE(at == c.at) << c.what << ": " << at.x << "," << at.y;
  }
}

TEST(FocusGeometry, ZoomTargets) {
  EXPECT_TRUE(spotlight::zoomTarget({100, 100, 200, 150}, 1920, 1080) == (FocusRect{810, 465, 1110, 615}));
  // Wider than a third of the screen: capped at the screen width, the aspect kept.
  EXPECT_TRUE(spotlight::zoomTarget({0, 0, 1000, 100}, 1920, 1080) == (FocusRect{0, 444, 1920, 636}));
  // Higher: capped at the height.
  EXPECT_TRUE(spotlight::zoomTarget({0, 0, 100, 500}, 1920, 1080) == (FocusRect{852, 0, 1068, 1080}));
  // The zoom takes 22 steps to pass 0.99 and never quite arrives.
  double p = 0;
  int steps = 0;
  for (;;) {
    const bool stop = p >= 0.99;
    p = spotlight::nextZoomProgress(p);
    ++steps;
    if (stop) break;
  }
  EXPECT_EQ(steps, 22);
  const FocusRect last = spotlight::zoomStepRect({100, 100, 200, 150}, {810, 465, 1110, 615}, p);
  EXPECT_LT(last.left - 810, 3);
  EXPECT_FALSE(last == (FocusRect{810, 465, 1110, 615}));
}

TEST(FocusGeometry, ShadeFadesFromZeroTo200In36Steps) {
  double a = 0;
  int steps = 0;
  for (;;) {
    const bool stop = spotlight::shadeFadeDone(true, a, 200);
    a = spotlight::nextShadeAlpha(a, 200);
    ++steps;
    if (stop) break;
  }
  EXPECT_EQ(steps, 36);
  EXPECT_EQ(static_cast<int>(a), 199);
}

TEST(FocusGeometry, GuideFramesWrapWithinTheSheet) {
  using spotlight::GuideFrame;
  const GuideFrame last = spotlight::normaliseGuideFrame({10, 6});
  EXPECT_EQ(last.row, 10);
  EXPECT_EQ(last.column, 6);
  const GuideFrame wrapped = spotlight::normaliseGuideFrame({10, 7});
  EXPECT_EQ(wrapped.row, 1);
  EXPECT_EQ(wrapped.column, 1);
  const GuideFrame next = spotlight::normaliseGuideFrame({3, 7});
  EXPECT_EQ(next.row, 4);
  EXPECT_EQ(next.column, 1);
  EXPECT_EQ(spotlight::guideImageAttr({2, 3}, 600, 270),
            "file='focus/guide.png' source='1440,540,2160,1080' dest='600,270,1320,810'");
}

TEST(FocusGeometry, ScaleClassesAndShotIndex) {
  EXPECT_EQ(spotlight::scaleClassForWidth(1024), 0);
  EXPECT_EQ(spotlight::scaleClassForWidth(1025), 1);
  EXPECT_EQ(spotlight::scaleClassForWidth(2559), 1);
  EXPECT_EQ(spotlight::scaleClassForWidth(2560), 2);
  const std::pair<const char*, int> indexes[] = {{"7", 7}, {" 12", 12}, {"abc", 1}, {"0", 1},
                                                 {"-3", 1}, {"99999999999", 1}, {"", 1}, {"4x", 1}};
  for (const auto& [text, value] : indexes) EXPECT_EQ(spotlight::parseShotIndex(text), value) << text;
}

}  // namespace
