// Random sequences of draws, erase runs and undos against a raster model: each stroke
// is the mask of its drawn shape, each erase run the mask of the area its rectangle
// swept (built here from the convex hulls of neighbouring rectangles), and the history
// must show every stroke minus the erase runs recorded after it.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <random>
#include <vector>

#include "d2canvas/stroke_draw.h"
#include "d2canvas/tests/raster_oracle.h"
#include "d2canvas/tests/stroke_test_support.h"

namespace {

const QSize kSize(200, 200);

// The convex hull of the points (monotone chain).
QPolygonF Hull(std::vector<QPointF> pts) {
  std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
  };
  std::vector<QPointF> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  return QPolygonF(QVector<QPointF>(hull.begin(), hull.end()));
}

// What a rectangle of w x h swept along the points covers.
QImage SweptMask(const std::vector<POINT>& points, float w, float h) {
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  auto corners = [&](const POINT& p) {
    return std::vector<QPointF>{{p.x - w / 2, p.y - h / 2}, {p.x + w / 2, p.y - h / 2},
                                {p.x + w / 2, p.y + h / 2}, {p.x - w / 2, p.y + h / 2}};
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::vector<QPointF> pts = corners(points[i]);
    if (i > 0) {
      const std::vector<QPointF> prev = corners(points[i - 1]);
      pts.insert(pts.end(), prev.begin(), prev.end());
    }
    area.addPolygon(Hull(pts));
    area.closeSubpath();
  }
  return d2test::Mask(area, kSize);
}

struct Event {
  bool erase;
  QImage mask;
};

QImage Expected(const std::vector<Event>& events) {
  QImage out(kSize, QImage::Format_Grayscale8);
  out.fill(0);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].erase) continue;
    QImage stroke = events[i].mask;
    for (std::size_t k = i + 1; k < events.size(); ++k)
      if (events[k].erase) stroke = d2test::CombineMasks(stroke, events[k].mask,
                                                         D2D1_COMBINE_MODE_EXCLUDE);
    out = d2test::CombineMasks(out, stroke, D2D1_COMBINE_MODE_UNION);
  }
  return out;
}

QImage Actual(CStrokeDraw& d) {
  QImage out(kSize, QImage::Format_Grayscale8);
  out.fill(0);
  for (const StrokeGeometry& e : d.GetHistoryGeometry())
    out = d2test::CombineMasks(out, d2test::Mask(e.geometry, kSize), D2D1_COMBINE_MODE_UNION);
  return out;
}

TEST(StrokeOracle, RandomDrawsErasesAndUndos) {
  const float eraseW = 16, eraseH = 12;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(15, 185);
    std::uniform_int_distribution<int> op(0, 9);
    d2test::Canvas c(PenPencil, kSize.width(), kSize.height());
    c.draw.SetEraseSize(eraseW, eraseH);
    std::vector<Event> events;
    auto strokes = [&]() {
      return std::count_if(events.begin(), events.end(), [](const Event& e) { return !e.erase; });
    };
    for (int step = 0; step < 14; ++step) {
      const int what = op(rng);
      if (what < 5) {  // draw
        c.draw.SetPen(static_cast<PenType>(what % 3), 6.0f + what);
        std::vector<POINT> run;
        const int n = 2 + what;
        for (int k = 0; k < n; ++k) run.push_back(d2test::Pt(coord(rng), coord(rng)));
        ASSERT_EQ(c.draw.DrawStroke(run, true), 0);
        events.push_back({false, d2test::Mask(c.draw.GetOriginalGeometry().back().geometry, kSize)});
      } else if (what < 8) {  // an erase run, recorded at its end
        std::vector<POINT> run;
        for (int k = 0; k < 2 + what % 3; ++k) run.push_back(d2test::Pt(coord(rng), coord(rng)));
        for (std::size_t k = 0; k < run.size(); ++k)
          c.draw.EraseStrokeEx(run[k], k + 1 == run.size());
        if (strokes() > 0) events.push_back({true, SweptMask(run, eraseW, eraseH)});
      } else {  // undo
        const bool erase = what == 8;
        c.draw.UndoStroke(erase);
        if (strokes() > 0) {
          for (std::size_t k = events.size(); k-- > 0;) {
            if (events[k].erase == erase) {
              events.erase(events.begin() + static_cast<std::ptrdiff_t>(k));
              break;
            }
          }
        }
      }
      const d2test::MaskComparison cmp = d2test::CompareMasks(Expected(events), Actual(c.draw));
      ASSERT_TRUE(cmp.agree()) << "step " << step << " op " << what << ": " << cmp.describe();
    }
    c.draw.ClearAllStroke();
  }
}

}  // namespace
