#pragma once
// Union, intersection, xor and exclusion of two painter paths, on their outlines
// flattened to polygons. Used by ID2D1Geometry::CombineWithGeometry and the benchmark.
#include <QPainterPath>
#include <QPolygonF>
#include <optional>
#include <vector>

#include "d2canvas/d2canvas_export.h"
#include "d2canvas/d2d/geometry.h"

namespace d2d {

// The combination as polygons of a path with winding fill (holes run against their
// outer ring); the clipper's is exact on a 1/1024 px grid (common/qt/path_clip.h).
// None where the clipper refuses the outlines (a coordinate beyond its range) or
// fails.
D2CANVAS_API std::optional<QPainterPath> CombinePaths(const QPainterPath& a, const QPainterPath& b,
                                                      D2D1_COMBINE_MODE mode, float tolerance,
                                                      BooleanBackend backend);

// The same, written to `sink` as closed filled figures with the fill mode set; false,
// with nothing written, where there is none.
bool WriteCombined(const QPainterPath& a, const QPainterPath& b, D2D1_COMBINE_MODE mode,
                   float tolerance, BooleanBackend backend, ID2D1GeometrySink* sink);

}  // namespace d2d
