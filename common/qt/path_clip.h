#pragma once
// Boolean operations on painter paths, exact on integers: the outlines are
// flattened to polygons, snapped to 1/1024 px and combined by the polygon
// clipper. Edges that meet or nearly meet (an outline cut along an eraser's
// edge, then met by the next eraser shape along the same edge) come out as
// they should; painter paths' own operations may drop whole pieces there.
//
// The clipper takes coordinates within about ±4.5e15 px, finite ones only. Where
// it refuses its input or fails, an operation gives no result (not an empty one):
// the caller keeps what it had. Each kind of failure (input refused, clipper
// failed) is logged once a process, a warning through the stream front end of the
// logs (logging/log_stream.h).
#include <QPainterPath>
#include <QPolygonF>

#include <optional>
#include <vector>

namespace pathclip {

enum class Op { Union, Intersect, Xor, Subtract };

// Every figure of `path` as a polygon, curves divided until no point of a curve
// lies farther than `tolerance` from its chord. Figures are closed implicitly.
std::vector<QPolygonF> flatten(const QPainterPath& path, double tolerance);

// `a` combined with `b`, each read with its own fill rule. The result holds
// closed polygons only, outer rings and holes running against each other, with
// winding fill.
std::optional<QPainterPath> combine(const QPainterPath& a, const QPainterPath& b, Op op, double tolerance);

// The area `shapes` cover together, each a figure of its own whichever way it
// runs (where two that run against each other overlap, both count).
std::optional<QPainterPath> unite(const std::vector<QPolygonF>& shapes);

// The area `figures` cover together, each filling where it winds (non-zero) on
// its own: united one after another, so a figure that crosses itself keeps each
// of its loops, whichever way they turn, also where another figure turning
// against one of them overlaps it. A single figure comes back as it is (on the
// 1/1024 px grid).
std::optional<QPainterPath> uniteEach(const std::vector<QPolygonF>& figures);

// Each kind of failure is logged again, once (for tests).
void forgetLoggedFailures();

}  // namespace pathclip
