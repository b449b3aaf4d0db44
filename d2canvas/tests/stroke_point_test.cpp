// The point filter and the width rules of the three stroke kinds.
#include <gtest/gtest.h>

#include <vector>

#include "d2canvas/stroke_point.h"

namespace {

StrokePoint P(float x, float y, float width) {
  StrokePoint p;
  p.x = x;
  p.y = y;
  p.width = width;
  return p;
}

std::vector<float> Widths(IStroke& s) {
  std::vector<float> out;
  for (const StrokePoint& p : s.GetPoints()) out.push_back(p.width);
  return out;
}

TEST(StrokePoint, PencilDropsNearPointsAndInsertsMidpoints) {
  CPencilStroke s;
  s.AddPoint(P(0, 0, 5));
  s.AddPoint(P(2.9f, 2.9f, 5));  // threshold 5 / 5 + 2 = 3
  ASSERT_EQ(s.GetPoints().size(), 1u);
  s.AddPoint(P(3, 0, 5));
  const std::vector<StrokePoint> pts = s.GetPoints();
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_FLOAT_EQ(pts[1].x, 1.5f);
  EXPECT_FLOAT_EQ(pts[1].y, 0);
  EXPECT_FLOAT_EQ(pts[1].width, 5);
  EXPECT_FLOAT_EQ(pts[2].x, 3);
  for (const StrokePoint& p : pts) {
    EXPECT_EQ(p.time, 0);
    EXPECT_EQ(p.reserved, 0);
  }
}

TEST(StrokePoint, SamePositionIsAlwaysDropped) {
  struct Case {
    float lastWidth, width;
  } cases[] = {{5, 5}, {0, 5}, {5, 0}, {-50, 1}, {1, -50}, {0, 0}};
  for (const Case& c : cases) {
    CPencilStroke pencil;
    pencil.AddPoint(P(7, 8, c.lastWidth));
    pencil.AddPoint(P(7, 8, c.width));
    EXPECT_EQ(pencil.GetPoints().size(), 1u) << c.lastWidth << " " << c.width;
  }
  CMaoStroke brush;
  brush.AddPoint(P(7, 8, 10));
  brush.AddPoint(P(7, 8, 10));
  EXPECT_EQ(brush.GetPoints().size(), 1u);
}

TEST(StrokePoint, PenWidthsFollowDistanceAndLengthByLimitedSteps) {
  CPenStroke s;
  s.AddPoint(P(0, 0, 5));
  s.AddPoint(P(20, 0, 5));
  const std::vector<float> w = Widths(s);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_FLOAT_EQ(w[0], 2.5f);    // factor 0.5 for the first point
  EXPECT_FLOAT_EQ(w[1], 3.25f);   // 0.684 clamped to 0.5 + 0.15
  EXPECT_NEAR(w[2], 3.4189, 1e-4);  // 0.6838, within 0.15 of 0.65
}

TEST(StrokePoint, PenFactorTable) {
  // Factor of a point at distance d from the last one, with the running length before it.
  struct Case {
    float distance, lengthBefore;
    double factor;
  } cases[] = {
      {0, 0, 0.5},                                  // nothing drawn yet
      {81, 0, 0.1},                                 // first segment, distance factor floor
      {100, 0, 0.1},                                // beyond 81 still the floor
      {25, 0, 0.5},                                 // first segment: shape 1, 1 - 0.5
      {4, 40, (0.6931448431551464 + 0.2) * (1 - 0.2)},  // short step: (0.1 * 4)^0.4 + 0.2
      {16, 4, (0.6931448431551464 + 0.2) * (1 - 0.4)},  // stroke shorter than 10 before it
      {16, 40, 1.0 * (1 - 0.4)},                    // an ordinary step
  };
  for (const Case& c : cases) {
    CPenStroke s;
    if (c.distance > 0 || c.lengthBefore > 0) {
      // Build a straight stroke of the given length along y, then measure from its end.
      s.AddPoint(P(0, -c.lengthBefore, 5));
      if (c.lengthBefore > 0) s.AddPoint(P(0, 0, 5));
    }
    const double f = s.CalcWidthFactor(P(c.distance, 0, 5));
    EXPECT_NEAR(f, c.factor, 1e-5) << c.distance << " after " << c.lengthBefore;
  }
}

TEST(StrokePoint, PenClearStartsOverAtHalfWidth) {
  CPenStroke s;
  s.AddPoint(P(0, 0, 8));
  s.AddPoint(P(30, 0, 8));
  s.AddPoint(P(60, 10, 8));
  s.Clear();
  EXPECT_TRUE(s.GetPoints().empty());
  s.AddPoint(P(100, 100, 8));
  ASSERT_EQ(s.GetPoints().size(), 1u);
  EXPECT_FLOAT_EQ(s.GetPoints()[0].width, 4);
}

TEST(StrokePoint, BrushTapersTowardTheNewestPoint) {
  const std::vector<std::vector<float>> expected = {
      {10},
      {10, 9, 8},
      {10, 9, 8, 7, 6},
      {10, 9, 8, 7, 6, 5, 4},
      {10, 10, 10, 9, 8, 7, 6, 5, 4},
      {10, 10, 10, 10, 10, 9, 8, 7, 6, 5, 4},
  };
  CMaoStroke s;
  for (size_t i = 0; i < expected.size(); ++i) {
    s.AddPoint(P(20.0f * i, 0, 10));
    const std::vector<float> w = Widths(s);
    ASSERT_EQ(w.size(), expected[i].size()) << "after point " << i + 1;
    for (size_t k = 0; k < w.size(); ++k) EXPECT_FLOAT_EQ(w[k], expected[i][k]) << i << "/" << k;
  }
}

TEST(StrokePoint, BrushStampsTimesAndAveragesThemIntoMidpoints) {
  CMaoStroke s;
  s.AddPoint(P(0, 0, 10));
  s.AddPoint(P(30, 0, 10));
  const std::vector<StrokePoint> pts = s.GetPoints();
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_GE(pts[2].time, pts[0].time);
  EXPECT_EQ(pts[1].time, (pts[0].time + pts[2].time) / 2);
  s.Clear();
  EXPECT_TRUE(s.GetPoints().empty());
  EXPECT_EQ(s.GetGeometry(), nullptr);
}

TEST(StrokePoint, BoundsAreStoredNotComputed) {
  CPencilStroke s;
  s.AddPoint(P(0, 0, 5));
  s.AddPoint(P(50, 50, 5));
  RECT zero = s.GetBounds();
  EXPECT_EQ(zero.left, 0);
  EXPECT_EQ(zero.right, 0);
  RECT r;
  r.left = 1;
  r.top = 2;
  r.right = 3;
  r.bottom = 4;
  s.SetBounds(r);
  RECT back = s.GetBounds();
  EXPECT_EQ(back.left, 1);
  EXPECT_EQ(back.top, 2);
  EXPECT_EQ(back.right, 3);
  EXPECT_EQ(back.bottom, 4);
}

}  // namespace
