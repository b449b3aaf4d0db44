#include "d2canvas/d2d/boolean_ops.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace d2d {
namespace {

// Clipper works on integers: 1/1024 px keeps the flattening error the only one.
constexpr double kScale = 1024.0;

void AppendCubic(QPolygonF& ring, QPointF p0, QPointF c1, QPointF c2, QPointF p3,
                 float tolerance) {
  // Enough uniform steps that the chords stay within the tolerance of the curve.
  const QPointF d1 = p0 - 2 * c1 + c2;
  const QPointF d2 = c1 - 2 * c2 + p3;
  const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
  const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * dd / tolerance))),
                               1, 1000);
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double u = 1.0 - t;
    ring << u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
  }
}

ClipperLib::Paths ToClipper(const std::vector<QPolygonF>& rings) {
  ClipperLib::Paths paths;
  paths.reserve(rings.size());
  for (const QPolygonF& ring : rings) {
    ClipperLib::Path p;
    p.reserve(ring.size());
    for (const QPointF& pt : ring) {
      p.emplace_back(static_cast<ClipperLib::cInt>(std::llround(pt.x() * kScale)),
                     static_cast<ClipperLib::cInt>(std::llround(pt.y() * kScale)));
    }
    if (p.size() >= 3) paths.push_back(std::move(p));
  }
  return paths;
}

ClipperLib::PolyFillType FillType(const QPainterPath& path) {
  return path.fillRule() == Qt::WindingFill ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

QPainterPath FromRings(const std::vector<QPolygonF>& rings, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  for (const QPolygonF& ring : rings) {
    if (ring.size() < 2) continue;
    path.moveTo(ring.front());
    for (int i = 1; i < ring.size(); ++i) path.lineTo(ring[i]);
    path.closeSubpath();
  }
  return path;
}

QPainterPath CombineClipper(const QPainterPath& a, const QPainterPath& b,
                            D2D1_COMBINE_MODE mode, float tolerance) {
  static const ClipperLib::ClipType kTypes[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                ClipperLib::ctXor, ClipperLib::ctDifference};
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ToClipper(FlattenPath(a, tolerance)), ClipperLib::ptSubject, true);
  clipper.AddPaths(ToClipper(FlattenPath(b, tolerance)), ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  clipper.Execute(kTypes[mode], out, FillType(a), FillType(b));
  // Outer rings and holes come in opposite orientations, so winding fill keeps holes.
  QPainterPath result;
  result.setFillRule(Qt::WindingFill);
  for (const ClipperLib::Path& ring : out) {
    if (ring.size() < 3) continue;
    result.moveTo(ring[0].X / kScale, ring[0].Y / kScale);
    for (size_t i = 1; i < ring.size(); ++i) result.lineTo(ring[i].X / kScale, ring[i].Y / kScale);
    result.closeSubpath();
  }
  return result;
}

QPainterPath CombinePainter(const QPainterPath& a, const QPainterPath& b,
                            D2D1_COMBINE_MODE mode, float tolerance) {
  const QPainterPath pa = FromRings(FlattenPath(a, tolerance), a.fillRule());
  const QPainterPath pb = FromRings(FlattenPath(b, tolerance), b.fillRule());
  switch (mode) {
    case D2D1_COMBINE_MODE_UNION:
      return pa.united(pb);
    case D2D1_COMBINE_MODE_INTERSECT:
      return pa.intersected(pb);
    case D2D1_COMBINE_MODE_XOR:
      return pa.subtracted(pb).united(pb.subtracted(pa));
    case D2D1_COMBINE_MODE_EXCLUDE:
      break;
  }
  return pa.subtracted(pb);
}

}  // namespace

std::vector<QPolygonF> FlattenPath(const QPainterPath& path, float tolerance) {
  std::vector<QPolygonF> rings;
  QPolygonF ring;
  const int n = path.elementCount();
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        if (ring.size() > 1) rings.push_back(ring);
        ring.clear();
        ring << QPointF(e.x, e.y);
        break;
      case QPainterPath::LineToElement:
        ring << QPointF(e.x, e.y);
        break;
      case QPainterPath::CurveToElement: {
        if (i + 2 >= n) break;
        const QPainterPath::Element c2 = path.elementAt(i + 1);
        const QPainterPath::Element p3 = path.elementAt(i + 2);
        const QPointF p0 = ring.isEmpty() ? QPointF(e.x, e.y) : ring.back();
        AppendCubic(ring, p0, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(p3.x, p3.y),
                    tolerance);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  if (ring.size() > 1) rings.push_back(ring);
  // A closed figure repeats its first point; the rings are closed implicitly.
  for (QPolygonF& r : rings) {
    if (r.size() > 1 && r.front() == r.back()) r.removeLast();
  }
  return rings;
}

QPainterPath CombinePaths(const QPainterPath& a, const QPainterPath& b, D2D1_COMBINE_MODE mode,
                          float tolerance, BooleanBackend backend) {
  return backend == BooleanBackend::Clipper ? CombineClipper(a, b, mode, tolerance)
                                            : CombinePainter(a, b, mode, tolerance);
}

void WriteCombined(const QPainterPath& a, const QPainterPath& b, D2D1_COMBINE_MODE mode,
                   float tolerance, BooleanBackend backend, ID2D1GeometrySink* sink) {
  const QPainterPath result = CombinePaths(a, b, mode, tolerance, backend);
  sink->SetFillMode(result.fillRule() == Qt::WindingFill ? D2D1_FILL_MODE_WINDING
                                                         : D2D1_FILL_MODE_ALTERNATE);
  // The results hold straight lines only.
  for (const QPolygonF& ring : FlattenPath(result, tolerance)) {
    if (ring.size() < 2) continue;
    sink->BeginFigure({static_cast<float>(ring[0].x()), static_cast<float>(ring[0].y())},
                      D2D1_FIGURE_BEGIN_FILLED);
    for (int i = 1; i < ring.size(); ++i) {
      sink->AddLine({static_cast<float>(ring[i].x()), static_cast<float>(ring[i].y())});
    }
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  }
}

}  // namespace d2d
