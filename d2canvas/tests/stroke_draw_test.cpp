// Live drawing of pen, pencil and brush strokes: which pieces each step makes, how a
// finished stroke is saved, and the history display.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "d2canvas/stroke_draw.h"
#include "d2canvas/tests/stroke_test_support.h"

namespace {

using d2test::Canvas;
using d2test::Covered;
using d2test::FilledArea;
using d2test::Pieces;
using d2test::Pt;
using d2test::Points;

// Feeds the run one point at a time and records the kept pieces after each step.
std::vector<std::vector<std::string>> StepByPoint(Canvas& c, const std::vector<POINT>& run) {
  std::vector<std::vector<std::string>> steps;
  for (const POINT& p : run) {
    c.draw.DrawStroke(p, false);
    steps.push_back(Pieces(c.draw));
  }
  return steps;
}

TEST(StrokeDraw, PenAndPencilStepsDrawMidpointToMidpoint) {
  for (PenType type : {PenPencil, PenPen}) {
    SCOPED_TRACE(type);
    Canvas c(type);
    const std::vector<POINT> run = {Pt(20, 20), Pt(60, 20), Pt(100, 40), Pt(140, 20)};
    const auto steps = StepByPoint(c, run);
    using V = std::vector<std::string>;
    EXPECT_EQ(steps[0], (V{"dot 0"}));
    EXPECT_EQ(steps[1], (V{"dot 0", "seg 0 1", "dot 1"}));
    EXPECT_EQ(steps[2], (V{"dot 0", "seg 0 1", "dot 1", "quad 1 2 3", "dot 3"}));
    EXPECT_EQ(steps[3],
              (V{"dot 0", "seg 0 1", "dot 1", "quad 1 2 3", "dot 3", "quad 3 4 5", "dot 5"}));
    EXPECT_EQ(d2test::LastDrawn(c.draw), 5);

    // The finishing piece joins the last midpoint to the last point; the pieces become
    // one history entry and the stroke in progress is gone.
    c.draw.DrawStroke(Pt(140, 20), true);  // same position: dropped, only finishes
    EXPECT_TRUE(Pieces(c.draw).empty());
    EXPECT_EQ(d2test::StrokeInProgress(c.draw), nullptr);
    ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
    EXPECT_EQ(c.draw.GetTotalGeometry().size(), 1u);
    EXPECT_EQ(c.draw.GetOriginalGeometry()[0].geometry, c.draw.GetHistoryGeometry()[0].geometry);
    EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 140, 20));
    EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 20, 20));
    c.draw.ClearAllStroke();
  }
}

TEST(StrokeDraw, StepRectangles) {
  Canvas c(PenPen);
  RECT r = c.draw.DrawStroke(Pt(50, 50), false);  // a dot: its widened bounds
  EXPECT_LE(r.left, 50 - 5);
  EXPECT_GE(r.right, 50 + 5);
  r = c.draw.DrawStroke(Pt(50, 50), false);  // nothing new: nothing drawn
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(Pieces(c.draw).size(), 1u);
  r = c.draw.DrawStroke(Pt(90, 50), false);  // first segment's bounds
  EXPECT_LE(r.left, 50);
  EXPECT_GE(r.right, 70);
  r = c.draw.DrawStroke(Pt(130, 50), false);  // the quadratic piece from 70 to 110
  EXPECT_LE(r.left, 70);
  EXPECT_GE(r.right, 110);
  EXPECT_LT(r.right, 130);
  c.draw.DrawStroke(Pt(130, 50), true);
  c.draw.ClearAllStroke();
}

TEST(StrokeDraw, PointRunsFeedOnlyNewPoints) {
  Canvas c(PenPencil);
  // The filter drops the second and third points; the next run must not offer them
  // again, or the stroke would run back from (30, 0) to (2, 0).
  std::vector<POINT> run = {Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(30, 0)};
  EXPECT_EQ(c.draw.DrawStroke(run, false), 1);
  const auto firstPieces = Pieces(c.draw);
  EXPECT_EQ(c.draw.DrawStroke(run, false), 1);  // the same run again: nothing
  EXPECT_EQ(Pieces(c.draw), firstPieces);
  run.push_back(Pt(60, 0));
  c.draw.DrawStroke(run, false);
  std::vector<float> xs;
  for (const StrokePoint& p : d2test::StrokeInProgress(c.draw)->GetPoints()) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<float>{0, 15, 30, 45, 60}));
  EXPECT_EQ(c.draw.DrawStroke(run, true), 0);  // the save's result
  EXPECT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  c.draw.ClearAllStroke();
}

TEST(StrokeDraw, BrushRestartsEightPointsBackAndKeepsItsBody) {
  Canvas c(PenMao, 400, 100);
  std::vector<POINT> run;
  for (int k = 0; k < 21; ++k) {
    run.push_back(Pt(20 + 16 * k, 50));
    c.draw.DrawStroke(run, false);
    const int n = 2 * k + 1;
    if (n == 1 || n == 3 || n == 5) continue;
    // Every joint and piece of the stroke so far, each once.
    std::vector<std::string> want = {"dot 0", "seg 0 1"};
    for (int i = 1; i < n - 1; i += 2) {
      want.push_back("dot " + std::to_string(i));
      if (i + 2 <= n - 1) want.push_back("quad " + std::to_string(i) + " " +
                                         std::to_string(i + 1) + " " + std::to_string(i + 2));
    }
    std::vector<std::string> got = Pieces(c.draw);
    if (n == 7) {
      // The early pieces made before the taper rewrote any width stay as they were.
      want = {"dot 0", "seg 0 2", "dot 2", "quad 1 2 3", "dot 3", "quad 3 4 5", "dot 5"};
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "n = " << n;
    EXPECT_EQ(d2test::LastDrawn(c.draw), std::max(0, n - 8)) << "n = " << n;
  }
  // Each step clears the surface; the start of the stroke is still on it.
  c.draw.EndDraw();
  EXPECT_GT(qAlpha(c.image.pixel(20, 50)), 200);
  EXPECT_GT(qAlpha(c.image.pixel(200, 50)), 200);
  c.draw.BeginDraw();
  c.draw.DrawStroke(run, true);
  ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  EXPECT_TRUE(Covered(c.draw.GetHistoryGeometry()[0].geometry, 21, 50));
  c.draw.ClearAllStroke();
}

TEST(StrokeDraw, SavedStrokeIsOneShapeOfTheExpectedArea) {
  for (float w : {6.0f, 12.0f}) {
    Canvas c(PenPencil, 300, 100);
    c.draw.SetPenWidth(w);
    std::vector<POINT> run;
    for (int x = 40; x <= 240; x += 20) run.push_back(Pt(x, 50));
    EXPECT_EQ(c.draw.DrawStroke(run, true), 0);
    ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
    ID2D1Geometry* g = c.draw.GetHistoryGeometry()[0].geometry;
    auto* path = dynamic_cast<ID2D1PathGeometry*>(g);
    ASSERT_NE(path, nullptr);
    std::uint32_t figures = 0;
    path->GetFigureCount(&figures);
    EXPECT_EQ(figures, 1u);
    const double L = 200;
    const double expected = L * w + M_PI * (w / 2) * (w / 2);
    EXPECT_NEAR(FilledArea(g, 300, 100), expected, expected * 0.01) << "width " << w;
    c.draw.ClearAllStroke();
  }
}

TEST(StrokeDraw, OtherPenTypesDrawNothing) {
  Canvas c(static_cast<PenType>(3));
  const RECT r = c.draw.DrawStroke(Pt(10, 10), false);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(d2test::StrokeInProgress(c.draw), nullptr);
  EXPECT_EQ(c.draw.DrawStroke(Points({{10, 10}, {40, 40}}), true), 1);
  EXPECT_TRUE(c.draw.GetHistoryGeometry().empty());
}

TEST(StrokeDraw, HistoryRedrawsEachEntryInItsColour) {
  Canvas c(PenPencil);
  c.draw.SetColor(0xff0000);
  c.draw.DrawStroke(Points({{20, 40}, {180, 40}}), true);
  c.draw.SetColor(0x0000ff);
  c.draw.DrawStroke(Points({{20, 120}, {180, 120}}), true);
  c.draw.SetBgColorA(0xffffff, 255);
  c.draw.ClearStroke();
  c.draw.DrawHistoryGeometry();
  c.draw.EndDraw();
  EXPECT_EQ(c.image.pixel(100, 40) & 0xffffff, 0xff0000u);
  EXPECT_EQ(c.image.pixel(100, 120) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(qAlpha(c.image.pixel(100, 80)), 0);  // a DC target clears to transparent
  c.draw.BeginDraw();
  c.draw.ClearAllStroke();
}

TEST(StrokeDraw, SettingsAndColourWithoutBrush) {
  CStrokeDraw d;
  d.SetColor(0x123456);  // no brush yet: only stored
  d.SetBgColorA(0xffffff, 128);
  EXPECT_FLOAT_EQ(d2test::BgAlpha(d), 128 / 255.0f);
  EXPECT_NEAR(d2test::BgAlpha(d), 0.50196, 1e-5);
  Canvas c(PenPencil);
  c.draw.SetColor(0x00ff00);
  c.draw.DrawStroke(Points({{20, 40}, {180, 40}}), true);
  EXPECT_EQ(c.draw.GetHistoryGeometry()[0].color.g, 1.0f);
  EXPECT_EQ(c.draw.GetHistoryGeometry()[0].color.r, 0.0f);
  c.draw.ClearAllStroke();
}

TEST(StrokeDraw, SnapshotRoundTrip) {
  Canvas a(PenPen);
  a.draw.DrawStroke(Points({{20, 40}, {60, 50}, {100, 40}}), true);
  a.draw.DrawStroke(Points({{20, 100}, {180, 110}}), true);
  HistoryStroke snap = a.draw.GetHistoryStroke();
  ASSERT_EQ(snap.history.size(), 2u);
  ASSERT_EQ(snap.total.size(), 2u);

  Canvas b(PenPen);
  b.draw.DrawHistoryGeometry(snap);
  EXPECT_EQ(b.draw.GetHistoryGeometry().size(), 2u);
  EXPECT_EQ(b.draw.GetTotalGeometry().size(), 2u);
  EXPECT_EQ(b.draw.GetHistoryGeometry()[1].geometry, snap.history[1].geometry);
  b.draw.EndDraw();
  EXPECT_GT(qAlpha(b.image.pixel(100, 105)), 200);
  b.draw.BeginDraw();
  // The lists share the geometries: one of the two drawers releases them.
  HistoryStroke empty;
  b.draw.DrawHistoryGeometry(empty);
  snap.Clear();
  EXPECT_TRUE(snap.history.empty() && snap.erase.empty() && snap.total.empty());
  a.draw.ClearAllStroke();
}

TEST(StrokeDraw, CopiesOwnWhatTheyShare) {
  const long before = D2DObject::LiveObjects();
  {
    Canvas a(PenMao);
    a.draw.DrawStroke(Points({{20, 40}, {60, 50}, {100, 40}}), true);
    a.draw.DrawStroke(Points({{20, 100}, {60, 100}, {100, 110}, {140, 100}}), false);
    {
      CStrokeDraw copy(a.draw);  // a stroke in progress, pieces and history shared
      copy.DrawStroke(Points({{20, 100}, {60, 100}, {100, 110}, {140, 100}, {180, 90}}), true);
      EXPECT_EQ(copy.GetHistoryGeometry().size(), 2u);
      EXPECT_EQ(a.draw.GetHistoryGeometry().size(), 1u);
      CStrokeDraw assigned;
      assigned = copy;
      assigned.ClearAllStroke();  // the lists are the host's to release before reuse
      assigned = a.draw;
      assigned.ClearAllStroke();
      copy.ClearAllStroke();
    }
    // The original still draws and finishes its own stroke.
    a.draw.DrawStroke(Points({{20, 100}, {60, 100}, {100, 110}, {140, 100}, {180, 90}}), true);
    EXPECT_EQ(a.draw.GetHistoryGeometry().size(), 2u);
    a.draw.ClearAllStroke();
  }
  EXPECT_EQ(D2DObject::LiveObjects(), before);
}

TEST(StrokeDraw, DestructionReleasesTheStrokeInProgress) {
  const long before = D2DObject::LiveObjects();
  {
    Canvas c(PenPen);
    c.draw.DrawStroke(Points({{20, 40}, {60, 50}, {100, 40}, {140, 60}}), false);
    EXPECT_FALSE(Pieces(c.draw).empty());
  }
  EXPECT_EQ(D2DObject::LiveObjects(), before);
}

}  // namespace
