// Boolean geometry operations of the drawing layer, polygon clipper against
// QPainterPath, in the same run:
//  - the union a finished stroke makes of its pieces (a winding group of n piece
//    outlines united with its first piece), n = 10, 100, 1000;
//  - one eraser band excluded from 100 finished strokes.
#include <benchmark/benchmark.h>

#include <QPainterPath>
#include <cmath>
#include <vector>

#include "d2canvas/d2d/boolean_ops.h"

namespace {

using d2d::BooleanBackend;

struct Sample {
  double x, y, w;
};

// A wavy stroke of `points` samples starting at (x0, y0), widths 4..10.
std::vector<Sample> Stroke(int points, double x0, double y0) {
  std::vector<Sample> s;
  for (int i = 0; i < points; ++i) {
    const double t = i * 0.15;
    s.push_back({x0 + i * 3.0, y0 + 40 * std::sin(t) + 10 * std::sin(3.1 * t),
                 7 + 3 * std::sin(0.7 * t)});
  }
  return s;
}

// Side points of a sample across the direction (dx, dy).
QPointF Side(const Sample& p, double dx, double dy, double sign) {
  const double len = std::hypot(dx, dy);
  const double r = p.w / 2, s = len > 0 ? dy / len : 0, c = len > 0 ? dx / len : 1;
  return QPointF(p.x - sign * r * s, p.y + sign * r * c);
}

// The outlines a drawn stroke is made of: a dot at every joint and a quadratic band
// from midpoint to midpoint, as the stroke drawer builds them.
std::vector<QPainterPath> Pieces(const std::vector<Sample>& s, int wanted) {
  std::vector<QPainterPath> pieces;
  for (size_t i = 0; i + 2 < s.size() && static_cast<int>(pieces.size()) < wanted; i += 2) {
    const Sample &a = s[i], &b = s[i + 1], &c = s[i + 2];
    QPainterPath band;
    band.moveTo(Side(a, b.x - a.x, b.y - a.y, -1));
    band.quadTo(Side(b, c.x - a.x, c.y - a.y, -1), Side(c, c.x - b.x, c.y - b.y, -1));
    band.lineTo(Side(c, c.x - b.x, c.y - b.y, 1));
    band.quadTo(Side(b, c.x - a.x, c.y - a.y, 1), Side(a, b.x - a.x, b.y - a.y, 1));
    band.closeSubpath();
    pieces.push_back(band);
    QPainterPath dot;
    dot.addEllipse(QPointF(c.x, c.y), c.w / 2, c.w / 2);
    if (static_cast<int>(pieces.size()) < wanted) pieces.push_back(dot);
  }
  return pieces;
}

QPainterPath Group(const std::vector<QPainterPath>& pieces) {
  QPainterPath group;
  group.setFillRule(Qt::WindingFill);
  for (const QPainterPath& p : pieces) group.addPath(p);
  return group;
}

BooleanBackend Backend(const benchmark::State& state) {
  return state.range(0) == 0 ? BooleanBackend::Clipper : BooleanBackend::PainterPath;
}

void BM_StrokeUnion(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const std::vector<QPainterPath> pieces = Pieces(Stroke(n + 2, 20, 300), n);
  const QPainterPath group = Group(pieces);
  for (auto _ : state) {
    std::optional<QPainterPath> out = d2d::CombinePaths(group, pieces.front(), D2D1_COMBINE_MODE_UNION,
                                                        0.25f, Backend(state));
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(state.range(0) == 0 ? "clipper" : "painterpath");
}
BENCHMARK(BM_StrokeUnion)
    ->ArgsProduct({{0, 1}, {10, 100, 1000}})
    ->Unit(benchmark::kMicrosecond);

void BM_EraseBandFromStrokes(benchmark::State& state) {
  // 100 finished strokes of 40 pieces each, stacked down the page, and a diagonal
  // eraser band across all of them.
  std::vector<QPainterPath> strokes;
  for (int i = 0; i < 100; ++i) {
    const std::vector<QPainterPath> pieces = Pieces(Stroke(42, 20, 20 + i * 12.0), 40);
    strokes.push_back(*d2d::CombinePaths(Group(pieces), pieces.front(), D2D1_COMBINE_MODE_UNION,
                                         0.25f, BooleanBackend::Clipper));
  }
  QPainterPath band;
  band.setFillRule(Qt::WindingFill);
  band.moveTo(40, 0);
  band.lineTo(60, 0);
  band.lineTo(140, 1300);
  band.lineTo(120, 1300);
  band.closeSubpath();
  for (auto _ : state) {
    for (const QPainterPath& stroke : strokes) {
      std::optional<QPainterPath> out =
          d2d::CombinePaths(stroke, band, D2D1_COMBINE_MODE_EXCLUDE, 0.25f, Backend(state));
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetLabel(state.range(0) == 0 ? "clipper" : "painterpath");
}
BENCHMARK(BM_EraseBandFromStrokes)->ArgsProduct({{0, 1}, {100}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
