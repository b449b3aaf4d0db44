#include "d2canvas/d2d/boolean_ops.h"

#include "common/qt/path_clip.h"

namespace d2d {
namespace {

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

QPainterPath CombinePainter(const QPainterPath& a, const QPainterPath& b,
                            D2D1_COMBINE_MODE mode, float tolerance) {
  const QPainterPath pa = FromRings(pathclip::flatten(a, tolerance), a.fillRule());
  const QPainterPath pb = FromRings(pathclip::flatten(b, tolerance), b.fillRule());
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

std::optional<QPainterPath> CombinePaths(const QPainterPath& a, const QPainterPath& b,
                                         D2D1_COMBINE_MODE mode, float tolerance,
                                         BooleanBackend backend) {
  if (backend == BooleanBackend::PainterPath) return CombinePainter(a, b, mode, tolerance);
  return pathclip::combine(a, b, static_cast<pathclip::Op>(mode), tolerance);
}

bool WriteCombined(const QPainterPath& a, const QPainterPath& b, D2D1_COMBINE_MODE mode,
                   float tolerance, BooleanBackend backend, ID2D1GeometrySink* sink) {
  const std::optional<QPainterPath> result = CombinePaths(a, b, mode, tolerance, backend);
  if (!result) return false;
  sink->SetFillMode(result->fillRule() == Qt::WindingFill ? D2D1_FILL_MODE_WINDING
                                                          : D2D1_FILL_MODE_ALTERNATE);
  // The results hold straight lines only.
  for (const QPolygonF& ring : pathclip::flatten(*result, tolerance)) {
    if (ring.size() < 2) continue;
    sink->BeginFigure({static_cast<float>(ring[0].x()), static_cast<float>(ring[0].y())},
                      D2D1_FIGURE_BEGIN_FILLED);
    for (int i = 1; i < ring.size(); ++i) {
      sink->AddLine({static_cast<float>(ring[i].x()), static_cast<float>(ring[i].y())});
    }
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  }
  return true;
}

}  // namespace d2d
