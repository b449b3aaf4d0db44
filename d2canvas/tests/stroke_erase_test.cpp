// Erasing by geometry and undo of draws and erase runs.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "d2canvas/stroke_draw.h"
#include "d2canvas/tests/raster_oracle.h"
#include "d2canvas/tests/stroke_test_support.h"

namespace {

using d2test::Canvas;
using d2test::Covered;
using d2test::Points;
using d2test::Pt;

ID2D1Geometry* Drawn(CStrokeDraw& d, std::size_t i) { return d.GetHistoryGeometry()[i].geometry; }

// A horizontal pencil stroke of width 10 along y from x0 to x1.
void HorizontalStroke(CStrokeDraw& d, int y, int x0 = 20, int x1 = 180) {
  std::vector<POINT> run;
  for (int x = x0; x <= x1; x += 20) run.push_back(Pt(x, y));
  d.DrawStroke(run, true);
}

// A recorded erase run straight down at x, from y0 to y1.
void EraseDown(CStrokeDraw& d, int x, int y0, int y1) {
  for (int y = y0; y < y1; y += 10) d.EraseStrokeEx(Pt(x, y), false);
  d.EraseStrokeEx(Pt(x, y1), true);
}

std::vector<D2D1_POINT_2F> BandCorners(CStrokeDraw& d, StrokePoint a, StrokePoint b) {
  ID2D1PathGeometry* band = StrokeDrawInspector::Band(d, a, b);
  std::vector<D2D1_POINT_2F> out;
  if (!band) return out;
  const QPainterPath path = band->Path();
  for (int k = 0; k < path.elementCount() && k < 4; ++k) {
    out.push_back(D2D1::Point2F(static_cast<float>(path.elementAt(k).x),
                                static_cast<float>(path.elementAt(k).y)));
  }
  band->Release();
  return out;
}

StrokePoint SP(float x, float y) {
  StrokePoint p;
  p.x = x;
  p.y = y;
  return p;
}

void ExpectCorners(const std::vector<D2D1_POINT_2F>& got,
                   std::initializer_list<std::pair<float, float>> want) {
  ASSERT_EQ(got.size(), want.size());
  std::size_t k = 0;
  for (const auto& w : want) {
    EXPECT_FLOAT_EQ(got[k].x, w.first) << "corner " << k + 1;
    EXPECT_FLOAT_EQ(got[k].y, w.second) << "corner " << k + 1;
    ++k;
  }
}

TEST(StrokeErase, SweptBandCorners) {
  Canvas c(PenPen);
  c.draw.SetEraseSize(20, 10);
  ExpectCorners(BandCorners(c.draw, SP(100, 100), SP(90, 100)),
                {{90, 105}, {100, 105}, {100, 95}, {90, 95}});
  ExpectCorners(BandCorners(c.draw, SP(0, 0), SP(50, 50)),
                {{10, -5}, {60, 45}, {40, 55}, {-10, 5}});
  ExpectCorners(BandCorners(c.draw, SP(7, 7), SP(7, 7)), {{-3, 2}, {17, 2}, {17, 12}, {-3, 12}});
  struct Case {
    float dx, dy;
    Direction dir;
  } cases[] = {{-1, 0, DirLeft},     {-1, -1, DirLeftUp}, {0, -1, DirUp},
               {1, -1, DirRightUp},  {1, 0, DirRight},    {1, 1, DirRightDown},
               {0, 1, DirDown},      {-1, 1, DirLeftDown}, {0, 0, DirNone}};
  for (const Case& k : cases)
    EXPECT_EQ(StrokeDrawInspector::GetDirection(c.draw, SP(5, 5), SP(5 + k.dx, 5 + k.dy)), k.dir);
  EXPECT_EQ(StrokeDrawInspector::GetDirection(c.draw, SP(5, 5), SP(NAN, 5)), DirNone);
}

TEST(StrokeErase, RectanglesAndBandCoverTheSweptArea) {
  Canvas c(PenPen);
  const float w = 20, h = 10;
  c.draw.SetEraseSize(w, h);
  const StrokePoint a = SP(100, 100);
  for (float dx : {-37.f, 0.f, 23.f})
    for (float dy : {-29.f, 0.f, 41.f}) {
      const StrokePoint b = SP(100 + dx, 100 + dy);
      ID2D1PathGeometry* band = StrokeDrawInspector::Band(c.draw, a, b);
      ASSERT_NE(band, nullptr);
      auto inRect = [&](const StrokePoint& q, float x, float y) {
        return x >= q.x - w / 2 && x <= q.x + w / 2 && y >= q.y - h / 2 && y <= q.y + h / 2;
      };
      int missed = 0;
      for (int t = 0; t <= 20; ++t) {
        const float cx = a.x + dx * t / 20, cy = a.y + dy * t / 20;
        for (int i = 0; i <= 8; ++i)
          for (int j = 0; j <= 8; ++j) {
            // Points of the moving rectangle, kept off its very edge.
            const float x = cx - w / 2 + 0.01f + (w - 0.02f) * i / 8;
            const float y = cy - h / 2 + 0.01f + (h - 0.02f) * j / 8;
            if (!inRect(a, x, y) && !inRect(b, x, y) && !Covered(band, x, y)) ++missed;
          }
      }
      EXPECT_EQ(missed, 0) << "towards (" << dx << ", " << dy << ")";
      band->Release();
    }
}

TEST(StrokeErase, EraseSplitsTheStrokeAndUndoRestoresIt) {
  Canvas c(PenPencil);
  HorizontalStroke(c.draw, 100);
  c.draw.SetEraseSize(20, 40);
  EraseDown(c.draw, 100, 40, 160);

  auto* cut = dynamic_cast<ID2D1PathGeometry*>(Drawn(c.draw, 0));
  ASSERT_NE(cut, nullptr);
  std::uint32_t figures = 0;
  cut->GetFigureCount(&figures);
  EXPECT_EQ(figures, 2u);
  EXPECT_FALSE(Covered(cut, 100, 100));
  EXPECT_TRUE(Covered(cut, 50, 100));
  EXPECT_TRUE(Covered(cut, 150, 100));
  EXPECT_TRUE(Covered(c.draw.GetOriginalGeometry()[0].geometry, 100, 100));
  ASSERT_EQ(c.draw.GetEraseGeometry().size(), 1u);
  ASSERT_EQ(c.draw.GetTotalGeometry().size(), 2u);
  EXPECT_EQ(c.draw.GetTotalGeometry()[1].type, 1);

  // The surface shows the cut stroke.
  c.draw.EndDraw();
  EXPECT_EQ(qAlpha(c.image.pixel(100, 100)), 0);
  EXPECT_EQ(qAlpha(c.image.pixel(50, 100)), 255);
  c.draw.BeginDraw();

  EXPECT_EQ(c.draw.UndoStroke(true), 0);
  EXPECT_EQ(Drawn(c.draw, 0), c.draw.GetOriginalGeometry()[0].geometry);
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 100, 100));
  EXPECT_TRUE(c.draw.GetEraseGeometry().empty());
  c.draw.ClearAllStroke();
}

TEST(StrokeErase, UndoFollowsTheOrderOfDrawsAndErases) {
  const long before = D2DObject::LiveObjects();
  {
    Canvas c(PenPencil);
    c.draw.SetEraseSize(20, 20);
    HorizontalStroke(c.draw, 60);   // stroke 1
    EraseDown(c.draw, 60, 20, 180);  // X
    HorizontalStroke(c.draw, 140);  // stroke 2
    EraseDown(c.draw, 140, 20, 180);  // Y
    EXPECT_FALSE(Covered(Drawn(c.draw, 0), 60, 60));
    EXPECT_FALSE(Covered(Drawn(c.draw, 0), 140, 60));
    EXPECT_TRUE(Covered(Drawn(c.draw, 1), 60, 140));
    EXPECT_FALSE(Covered(Drawn(c.draw, 1), 140, 140));

    c.draw.UndoStroke(true);  // Y undone: stroke 1 minus X, stroke 2 whole
    EXPECT_FALSE(Covered(Drawn(c.draw, 0), 60, 60));
    EXPECT_TRUE(Covered(Drawn(c.draw, 0), 140, 60));
    EXPECT_EQ(Drawn(c.draw, 1), c.draw.GetOriginalGeometry()[1].geometry);
    c.draw.UndoStroke(true);  // X undone: stroke 1 whole
    EXPECT_EQ(Drawn(c.draw, 0), c.draw.GetOriginalGeometry()[0].geometry);
    EXPECT_EQ(c.draw.GetTotalGeometry().size(), 2u);
    c.draw.UndoStroke(true);  // nothing left to undo of the erases
    EXPECT_EQ(c.draw.GetHistoryGeometry().size(), 2u);

    // Undoing a draw right after an erase removes the stroke, not the erase entry.
    EraseDown(c.draw, 100, 20, 180);
    EXPECT_EQ(c.draw.UndoStroke(false), 0);
    ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
    std::vector<StrokeGeometry> total = c.draw.GetTotalGeometry();
    ASSERT_EQ(total.size(), 2u);
    EXPECT_EQ(total[0].type, 0);
    EXPECT_EQ(total[1].type, 1);
    c.draw.UndoStroke(true);  // the erase goes; stroke 1 is whole again
    EXPECT_EQ(Drawn(c.draw, 0), c.draw.GetOriginalGeometry()[0].geometry);
    c.draw.UndoStroke(false);
    EXPECT_TRUE(c.draw.GetHistoryGeometry().empty());
    EXPECT_TRUE(c.draw.GetTotalGeometry().empty());
    EXPECT_EQ(c.draw.UndoStroke(false), 0);  // nothing to undo
    EXPECT_EQ(c.draw.UndoStroke(true), 0);
    c.draw.ClearAllStroke();
  }
  EXPECT_EQ(D2DObject::LiveObjects(), before);
}

TEST(StrokeErase, CentreLinesKeepTheirShapeUntilCut) {
  Canvas c(PenPencil);
  c.draw.SetPenWidth(8);
  // A V: down from (20, 100) to (100, 160) and up to (180, 100).
  for (int x = 20; x <= 180; x += 20) c.draw.DrawPath(Pt(x, 100 + 60 - std::abs(x - 100) * 60 / 80), x == 180);
  ASSERT_EQ(c.draw.GetHistoryGeometry().size(), 1u);
  EXPECT_FALSE(c.draw.GetHistoryGeometry()[0].fill);
  const QSize size(200, 200);
  const QImage drawn = d2test::Mask(d2test::EntryArea(c.draw.GetHistoryGeometry()[0]), size);
  c.draw.SetEraseSize(20, 20);

  EraseDown(c.draw, 100, 20, 40);  // far away: left as it is
  EXPECT_FALSE(c.draw.GetHistoryGeometry()[0].fill);
  // Inside the V, within its bounds but off the line: the line's area is what remains.
  EraseDown(c.draw, 100, 90, 120);
  EXPECT_TRUE(c.draw.GetHistoryGeometry()[0].fill);
  const QImage afterNear = d2test::Mask(d2test::EntryArea(c.draw.GetHistoryGeometry()[0]), size);
  const d2test::MaskComparison same = d2test::CompareMasks(drawn, afterNear);
  EXPECT_TRUE(same.agree()) << same.describe();

  EraseDown(c.draw, 60, 100, 160);  // across the left arm
  EXPECT_FALSE(Covered(Drawn(c.draw, 0), 60, 130));
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 140, 130));
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 30, 107));

  c.draw.UndoStroke(true);
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 60, 130));
  c.draw.UndoStroke(true);
  c.draw.UndoStroke(true);
  EXPECT_EQ(Drawn(c.draw, 0), c.draw.GetOriginalGeometry()[0].geometry);
  EXPECT_FALSE(c.draw.GetHistoryGeometry()[0].fill);  // the outlined centre line again
  c.draw.ClearAllStroke();
}

TEST(StrokeErase, EmptyHistoryAndPointListRuns) {
  QTemporaryDir dir;
  const QString cursorFile = dir.filePath("cursor.png");
  QImage cursor(20, 20, QImage::Format_ARGB32);
  cursor.fill(qRgba(255, 0, 0, 255));
  ASSERT_TRUE(cursor.save(cursorFile));
  const std::wstring cursorPath = cursorFile.toStdWString();

  Canvas c(PenPencil);
  c.draw.SetErase(20, 20, cursorPath.c_str());
  EXPECT_EQ(c.draw.EraseStrokeEx(Pt(50, 50), false), 0);  // only the cursor
  c.draw.EndDraw();
  EXPECT_EQ(c.image.pixel(50, 50), qRgba(255, 0, 0, 255));
  EXPECT_EQ(qAlpha(c.image.pixel(70, 50)), 0);
  c.draw.BeginDraw();
  c.draw.EraseStrokeEx(Pt(60, 50), true);
  EXPECT_TRUE(c.draw.GetTotalGeometry().empty());
  EXPECT_EQ(c.draw.EraseStroke(Points({{10, 10}}), true), 0);

  HorizontalStroke(c.draw, 100);
  c.draw.SetEraseSize(20, 40);
  EXPECT_EQ(c.draw.EraseStroke(Points({{100, 100}}), true), 0);  // one rectangle
  EXPECT_FALSE(Covered(Drawn(c.draw, 0), 100, 100));
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 88, 100));
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 112, 100));
  // A point-list run alone is not recorded for undo.
  EXPECT_TRUE(c.draw.GetEraseGeometry().empty());
  EXPECT_EQ(c.draw.GetTotalGeometry().size(), 1u);
  // A run along the stroke cuts all of what it swept.
  c.draw.EraseStroke(Points({{20, 100}, {60, 100}}), false);
  EXPECT_FALSE(Covered(Drawn(c.draw, 0), 40, 100));
  EXPECT_TRUE(Covered(Drawn(c.draw, 0), 140, 100));
  c.draw.ClearAllStroke();
}

TEST(StrokeErase, ClearAllStrokeOnAnEmptyDrawerOnlyClears) {
  const long before = D2DObject::LiveObjects();
  {
    Canvas c(PenPen);
    c.draw.SetBgColorA(0xffffff, 255);
    EXPECT_EQ(c.draw.ClearAllStroke(), 0);
    EXPECT_TRUE(c.draw.GetHistoryGeometry().empty());
    HorizontalStroke(c.draw, 50);
    c.draw.SetEraseSize(10, 10);
    EraseDown(c.draw, 50, 30, 70);
    EXPECT_EQ(c.draw.ClearAllStroke(), 0);
    EXPECT_TRUE(c.draw.GetTotalGeometry().empty());
    EXPECT_TRUE(c.draw.GetEraseGeometry().empty());
  }
  EXPECT_EQ(D2DObject::LiveObjects(), before);
}

}  // namespace
