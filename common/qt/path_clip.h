#pragma once
// Boolean operations on painter paths, exact on integers: the outlines are
// flattened to polygons, snapped to 1/1024 px and combined by the polygon
// clipper. Edges that meet or nearly meet (an outline cut along an eraser's
// edge, then met by the next eraser shape along the same edge) come out as
// they should; painter paths' own operations may drop whole pieces there.
#include <QPainterPath>
#include <QPolygonF>

#include <vector>

namespace pathclip {

enum class Op { Union, Intersect, Xor, Subtract };

// Every figure of `path` as a polygon, curves divided until no point of a curve
// lies farther than `tolerance` from its chord. Figures are closed implicitly.
std::vector<QPolygonF> flatten(const QPainterPath& path, double tolerance);

// `a` combined with `b`, each read with its own fill rule. The result holds
// closed polygons only, outer rings and holes running against each other, with
// winding fill.
QPainterPath combine(const QPainterPath& a, const QPainterPath& b, Op op, double tolerance);

// The area `shapes` cover together, each a figure of its own whichever way it
// runs (where two that run against each other overlap, both count).
QPainterPath unite(const std::vector<QPolygonF>& shapes);

}  // namespace pathclip
