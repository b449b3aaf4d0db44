#include "common/qt/path_clip.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "logging/log_stream.h"

namespace pathclip {
namespace {

// Clipper works on integers: 1/1024 px keeps the flattening the only error.
constexpr double kScale = 1024.0;
// The largest coordinate the clipper takes, in its units.
constexpr double kRange = static_cast<double>(ClipperLib::hiRange);

enum Failure { kRefused, kFailed, kFailureKinds };
std::atomic<bool> logged[kFailureKinds];

// A failure left the operation undone; the first of its kind is logged.
std::nullopt_t failed(Failure kind, const char* why) {
    if (!logged[kind].exchange(true)) {
        LOGS_WARN << "pathclip: " << (kind == kRefused ? "the polygon clipper refused its input" : "the polygon clipper failed")
                  << " (" << why << "); the operation was left undone (later ones of this kind are not logged)"
                  << std::endl;
    }
    return std::nullopt;
}

// A coordinate the clipper cannot take (NaN, infinite, out of its range).
struct OutOfRange {};

void appendCubic(QPolygonF& ring, QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tolerance) {
    // Enough uniform steps that the chords stay within the tolerance of the curve.
    const QPointF d1 = p0 - 2 * c1 + c2;
    const QPointF d2 = c1 - 2 * c2 + p3;
    const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * dd / tolerance))), 1, 1000);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        ring << u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
    }
}

ClipperLib::cInt toClipper(double v) {
    const double scaled = v * kScale;
    if (!(std::abs(scaled) <= kRange)) throw OutOfRange();  // also NaN
    return static_cast<ClipperLib::cInt>(std::llround(scaled));
}

ClipperLib::Path toClipper(const QPolygonF& ring) {
    ClipperLib::Path p;
    p.reserve(static_cast<std::size_t>(ring.size()));
    for (const QPointF& pt : ring) p.emplace_back(toClipper(pt.x()), toClipper(pt.y()));
    return p;
}

ClipperLib::Paths toClipper(const std::vector<QPolygonF>& rings) {
    ClipperLib::Paths paths;
    paths.reserve(rings.size());
    for (const QPolygonF& ring : rings) {
        ClipperLib::Path p = toClipper(ring);
        if (p.size() >= 3) paths.push_back(std::move(p));
    }
    return paths;
}

ClipperLib::PolyFillType fillType(const QPainterPath& path) {
    return path.fillRule() == Qt::WindingFill ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

QPainterPath fromClipper(const ClipperLib::Paths& rings) {
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for (const ClipperLib::Path& ring : rings) {
        if (ring.size() < 3) continue;
        result.moveTo(ring[0].X / kScale, ring[0].Y / kScale);
        for (std::size_t i = 1; i < ring.size(); ++i) result.lineTo(ring[i].X / kScale, ring[i].Y / kScale);
        result.closeSubpath();
    }
    return result;
}

// Runs `clip`, which fills the clipper's result and tells whether the clipper
// did its work; what it refuses or where it fails gives no result.
template <typename Clip>
std::optional<QPainterPath> run(Clip clip) {
    try {
        ClipperLib::Paths out;
        if (!clip(out)) return failed(kFailed, "no result");
        return fromClipper(out);
    } catch (const OutOfRange&) {
        return failed(kRefused, "a coordinate NaN, infinite or out of its range");
    } catch (const ClipperLib::clipperException& e) {
        return failed(kRefused, e.what());
    } catch (const std::exception& e) {
        return failed(kFailed, e.what());
    }
}

}  // namespace

std::vector<QPolygonF> flatten(const QPainterPath& path, double tolerance) {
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
            case QPainterPath::LineToElement: ring << QPointF(e.x, e.y); break;
            case QPainterPath::CurveToElement: {
                if (i + 2 >= n) break;
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element p3 = path.elementAt(i + 2);
                const QPointF p0 = ring.isEmpty() ? QPointF(e.x, e.y) : ring.back();
                appendCubic(ring, p0, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(p3.x, p3.y), tolerance);
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement: break;
        }
    }
    if (ring.size() > 1) rings.push_back(ring);
    // A closed figure repeats its first point; the rings are closed implicitly.
    for (QPolygonF& r : rings) {
        if (r.size() > 1 && r.front() == r.back()) r.removeLast();
    }
    return rings;
}

std::optional<QPainterPath> combine(const QPainterPath& a, const QPainterPath& b, Op op, double tolerance) {
    static const ClipperLib::ClipType kTypes[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                  ClipperLib::ctXor, ClipperLib::ctDifference};
    return run([&](ClipperLib::Paths& out) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(toClipper(flatten(a, tolerance)), ClipperLib::ptSubject, true);
        clipper.AddPaths(toClipper(flatten(b, tolerance)), ClipperLib::ptClip, true);
        return clipper.Execute(kTypes[static_cast<int>(op)], out, fillType(a), fillType(b));
    });
}

std::optional<QPainterPath> unite(const std::vector<QPolygonF>& shapes) {
    return run([&](ClipperLib::Paths& out) {
        ClipperLib::Paths rings = toClipper(shapes);
        // All one way round, so that non-zero winding counts each once.
        for (ClipperLib::Path& ring : rings) {
            if (!ClipperLib::Orientation(ring)) ClipperLib::ReversePath(ring);
        }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(rings, ClipperLib::ptSubject, true);
        return clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    });
}

std::optional<QPainterPath> uniteEach(const std::vector<QPolygonF>& figures) {
    return run([&](ClipperLib::Paths& out) {
        const ClipperLib::Paths rings = toClipper(figures);
        if (rings.size() < 2) {
            out = rings;  // uniting one figure with nothing would only cost
            return true;
        }
        out = {rings[0]};
        for (std::size_t i = 1; i < rings.size(); ++i) {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(out, ClipperLib::ptSubject, true);
            clipper.AddPath(rings[i], ClipperLib::ptClip, true);
            ClipperLib::Paths united;
            if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
                return false;
            out.swap(united);
        }
        return true;
    });
}

void forgetLoggedFailures() {
    for (std::atomic<bool>& once : logged) once = false;
}

}  // namespace pathclip
