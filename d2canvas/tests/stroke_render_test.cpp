// Whole-stroke, centre-line and frame renderings, and moving a history entry.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "d2canvas/stroke_draw.h"
#include "d2canvas/tests/stroke_test_support.h"

namespace {

using d2test::Canvas;
using d2test::Covered;
using d2test::Pt;
using d2test::Recorder;

// A host's own stroke: it takes every point as given.
class HostStroke : public IStroke {
 public:
  void AddPoint(StrokePoint p) override { m_points.push_back(p); }
  void Clear() override { m_points.clear(); }
  void Spare() override {}
};

HostStroke Wavy(int n, float width = 8) {
  HostStroke s;
  for (int i = 0; i < n; ++i) {
    StrokePoint p;
    p.x = 20.0f + 16.0f * i;
    p.y = 100.0f + ((i % 2) ? 12.0f : -12.0f);
    p.width = width;
    s.AddPoint(p);
  }
  return s;
}

TEST(StrokeRender, WholeStrokePieces) {
  using V = std::vector<std::string>;
  const std::vector<V> expected = {
      {"dot 0"},
      {"dot 0", "seg 0 1", "dot 1"},
      {"dot 0", "quad 0 1 2", "dot 2", "dot 2"},
      {"dot 0", "quad 0 1 2", "dot 2", "seg 2 3", "dot 3", "dot 3"},
      {"dot 0", "quad 0 1 2", "dot 2", "quad 2 3 4", "dot 4", "dot 4"},
      {"dot 0", "quad 0 1 2", "dot 2", "cubic 2 3 4 5", "dot 5", "dot 5"},
      {"dot 0", "quad 0 1 2", "dot 2", "cubic 2 3 4 5", "dot 5", "seg 5 6", "dot 6", "dot 6"},
      {"dot 0", "quad 0 1 2", "dot 2", "cubic 2 3 4 5", "dot 5", "quad 5 6 7", "dot 7", "dot 7"},
      {"dot 0", "quad 0 1 2", "dot 2", "cubic 2 3 4 5", "dot 5", "cubic 5 6 7 8", "dot 8",
       "dot 8"},
      {"dot 0", "quad 0 1 2", "dot 2", "cubic 2 3 4 5", "dot 5", "cubic 5 6 7 8", "dot 8",
       "seg 8 9", "dot 9", "dot 9"},
  };
  Canvas c(PenPen, 300, 200);
  Recorder rec(c.draw);
  HostStroke none;
  EXPECT_EQ(c.draw.DrawPenStrokeEx(none, true), 1);
  for (int n = 1; n <= 10; ++n) {
    HostStroke s = Wavy(n);
    EXPECT_EQ(c.draw.DrawPenStrokeEx(s, false), 0) << n;
    EXPECT_EQ(rec.Take(), expected[n - 1]) << "n = " << n;
    EXPECT_EQ(s.GetPoints().size(), static_cast<std::size_t>(n));  // left unchanged
  }
  EXPECT_TRUE(c.draw.GetHistoryGeometry().empty());
  EXPECT_TRUE(d2test::Pieces(c.draw).empty());

  HostStroke s = Wavy(7);
  EXPECT_EQ(c.draw.DrawPenStrokeEx(s, true), 0);
  ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  ID2D1Geometry* saved = c.draw.GetHistoryGeometry()[0].geometry;
  const std::vector<StrokePoint> pts = s.GetPoints();
  for (int i : {0, 2, 5, 6}) EXPECT_TRUE(Covered(saved, pts[i].x, pts[i].y)) << i;  // the dots
  c.draw.ClearAllStroke();
}

TEST(StrokeRender, HostStrokesDrawLiveToo) {
  Canvas c(PenPen);
  HostStroke s = Wavy(5);
  Recorder rec(c.draw);
  c.draw.DrawStroke(s, false);
  EXPECT_EQ(rec.Take(), (std::vector<std::string>{"dot 0", "seg 0 1", "dot 1", "quad 1 2 3",
                                                   "dot 3"}));
}

TEST(StrokeRender, CentreLineSteps) {
  Canvas c(PenPen);
  c.draw.SetPenWidth(6);
  // A single point that also ends the stroke: one small ellipse, its widened bounds.
  RECT r = c.draw.DrawPath(Pt(50, 50), true);
  EXPECT_NEAR(r.left, 40, 1);
  EXPECT_NEAR(r.right, 60, 1);
  EXPECT_NEAR(r.top, 40, 1);
  ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  const StrokeGeometry dot = c.draw.GetHistoryGeometry()[0];
  EXPECT_FALSE(dot.fill);
  EXPECT_FLOAT_EQ(dot.width, 6);
  auto* group = dynamic_cast<ID2D1GeometryGroup*>(dot.geometry);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetSourceGeometryCount(), 1u);
  c.draw.ClearAllStroke();

  Recorder rec(c.draw);
  std::vector<std::vector<std::string>> steps;
  for (int x : {20, 60, 100, 140}) {
    c.draw.DrawPath(Pt(x, 120), false);
    steps.push_back(rec.Take());
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(steps[0], (V{"mark 0"}));
  EXPECT_EQ(steps[1], (V{"line 0 1 w1", "mark 0"}));
  EXPECT_EQ(steps[2], (V{"curve 1 2 3 w1", "mark 3"}));
  EXPECT_EQ(steps[3], (V{"curve 3 4 5 w3", "mark 5"}));
  c.draw.DrawPath(Pt(140, 120), true);
  EXPECT_EQ(rec.Take(), (V{"line 5 6 w0", "mark 6"}));
  ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  EXPECT_FALSE(c.draw.GetHistoryGeometry()[0].fill);
  c.draw.EndDraw();
  EXPECT_GT(qAlpha(c.image.pixel(80, 120)), 200);
  c.draw.BeginDraw();
  c.draw.ClearAllStroke();
}

TEST(StrokeRender, HandleFrame) {
  Canvas c(PenPen, 400, 300);
  EXPECT_EQ(c.draw.DrawRounds(D2D1::RectF(100, 100, 300, 200), 0x00ff00, 2), 0);
  c.draw.EndDraw();
  auto on = [&](int x, int y) { return c.image.pixel(x, y) == qRgba(0, 255, 0, 255); };
  for (auto p : {QPoint(100, 100), QPoint(300, 100), QPoint(100, 200), QPoint(300, 200),
                 QPoint(200, 80), QPoint(105, 105), QPoint(200, 73)})
    EXPECT_TRUE(on(p.x(), p.y())) << p.x() << "," << p.y();
  EXPECT_TRUE(on(200, 92));                     // the line up to the handle
  EXPECT_TRUE(on(200, 100));                    // the frame's top edge
  EXPECT_EQ(qAlpha(c.image.pixel(200, 150)), 0);  // outlined, not filled
  EXPECT_EQ(qAlpha(c.image.pixel(200, 65)), 0);   // beyond the handle's radius
  EXPECT_EQ(qAlpha(c.image.pixel(115, 115)), 0);
  c.draw.BeginDraw();
}

TEST(StrokeRender, MovingAnEntry) {
  Canvas c(PenPencil);
  D2D1_MATRIX_3X2_F down = D2D1::TranslationMatrix(0, 50);
  EXPECT_EQ(c.draw.TranslateStrokeGeometry(0, down), 1);  // nothing there
  std::vector<POINT> run;
  for (int x = 20; x <= 180; x += 20) run.push_back(Pt(x, 50));
  c.draw.DrawStroke(run, true);
  EXPECT_EQ(c.draw.TranslateStrokeGeometry(-1, down), 1);
  EXPECT_EQ(c.draw.TranslateStrokeGeometry(1, down), 1);
  EXPECT_EQ(c.draw.TranslateStrokeGeometry(0, down), 0);
  ID2D1Geometry* moved = c.draw.GetHistoryGeometry()[0].geometry;
  EXPECT_TRUE(Covered(moved, 100, 100));
  EXPECT_FALSE(Covered(moved, 100, 50));
  EXPECT_TRUE(Covered(c.draw.GetOriginalGeometry()[0].geometry, 100, 50));
  EXPECT_EQ(c.draw.TranslateStrokeGeometry(0, down), 0);  // moved twice
  EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 100, 150));

  // An erase run cuts the moved stroke; undoing the run returns it to where it was drawn.
  c.draw.SetEraseSize(20, 20);
  c.draw.EraseStrokeEx(Pt(100, 130), false);
  c.draw.EraseStrokeEx(Pt(100, 170), true);
  EXPECT_FALSE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 100, 150));
  EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 50, 150));
  c.draw.UndoStroke(true);
  EXPECT_EQ(c.draw.GetHistoryGeometry()[0].geometry, c.draw.GetOriginalGeometry()[0].geometry);
  EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 100, 50));
  c.draw.ClearAllStroke();
}

}  // namespace
