#include "board/canvas/geometry.h"

#include <cmath>

namespace VirtualCanvas {

float angle(const InkPoint& a, const InkPoint& b) { return std::atan2(b.y - a.y, b.x - a.x); }

std::pair<CPointF, CPointF> sidePoints(const InkPoint& p, float a) {
    const float s = std::sin(a);
    const float c = std::cos(a);
    const float r = p.w;
    return {CPointF{p.x - s * r, p.y + c * r}, CPointF{p.x + s * r, p.y - c * r}};
}

CRectF makeRect(const InkPoint& centre, SizeF size) {
    const float hw = size.first / 2;
    const float hh = size.second / 2;
    return CRectF(centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
}

CRoundRectF makeRoundRect(const InkPoint& centre, SizeF size, float radius) {
    return CRoundRectF(makeRect(centre, size), radius);
}

int octant(const InkPoint& a, const InkPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    if (dx > 0) return dy > 0 ? 5 : (dy == 0 ? 4 : 3);
    if (dx < 0) return dy < 0 ? 1 : (dy == 0 ? 0 : 7);
    if (dy < 0) return 2;
    if (dy > 0) return 6;
    return 8;
}

void CGraphList::append(CGraph* g, int kind) {
    graphs_.emplace_back(g);
    kinds_.push_back(kind);
}

void CGraphList::addDot(const InkPoint& p) { append(new CEllipseF(p.x, p.y, p.w, p.w), Ellipse); }

void CGraphList::addRect(CRectF* rect) {
    if (rect) append(rect, Rect);
}

void CGraphList::addRect(const InkPoint& centre, SizeF size) { append(new CRectF(makeRect(centre, size)), Rect); }

void CGraphList::addRoundRect(CRoundRectF* rect) {
    if (rect) append(rect, RoundRect);
}

void CGraphList::addRoundRect(const InkPoint& centre, SizeF size, float radius) {
    append(new CRoundRectF(makeRoundRect(centre, size, radius)), RoundRect);
}

void CGraphList::addPolyline(const std::vector<InkPoint>& points) {
    if (points.empty()) return;
    auto* curve = new CCurveF;
    curve->points.reserve(points.size());
    for (const InkPoint& p : points) curve->points.push_back({p.x, p.y});
    append(curve, Curve);
}

void CGraphList::addOutline(const std::vector<InkPoint>& points) {
    // Each segment contributes the side points of both its ends, so an inner
    // point appears twice on each side, once per direction.
    std::vector<CPointF> left;
    std::vector<CPointF> right;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const float a = angle(points[i], points[i + 1]);
        for (const InkPoint* p : {&points[i], &points[i + 1]}) {
            auto sides = sidePoints(*p, a);
            left.push_back(sides.first);
            right.push_back(sides.second);
        }
    }
    auto* curve = new CCurveF;
    curve->points = right;
    curve->points.insert(curve->points.end(), left.rbegin(), left.rend());
    append(curve, Curve);
}

void CGraphList::addBand(const InkPoint& a, const InkPoint& b, SizeF size) {
    const CRectF ra = makeRect(a, size);
    const CRectF rb = makeRect(b, size);
    auto* curve = new CCurveF;
    auto& pts = curve->points;
    switch (octant(a, b)) {
        case 0: pts = {{ra.x1, ra.y2}, {rb.x2, rb.y2}, {rb.x2, rb.y1}, {ra.x1, ra.y1}}; break;
        case 1: pts = {{ra.x1, ra.y2}, {rb.x1, rb.y2}, {rb.x2, rb.y1}, {ra.x2, ra.y1}}; break;
        case 2: pts = {{ra.x1, ra.y1}, {rb.x1, rb.y2}, {rb.x2, rb.y2}, {ra.x2, ra.y1}}; break;
        case 3: pts = {{ra.x1, ra.y1}, {rb.x1, rb.y1}, {rb.x2, rb.y2}, {ra.x2, ra.y2}}; break;
        case 4: pts = {{ra.x2, ra.y1}, {rb.x1, rb.y1}, {rb.x1, rb.y2}, {ra.x2, ra.y2}}; break;
        case 5: pts = {{ra.x2, ra.y1}, {rb.x2, rb.y1}, {rb.x1, rb.y2}, {ra.x1, ra.y2}}; break;
        case 6: pts = {{ra.x2, ra.y2}, {rb.x2, rb.y1}, {rb.x1, rb.y1}, {ra.x1, ra.y2}}; break;
        case 7: pts = {{ra.x2, ra.y2}, {rb.x2, rb.y2}, {rb.x1, rb.y1}, {ra.x1, ra.y1}}; break;
        default: pts = {{0, 0}, {0, 0}, {0, 0}, {0, 0}}; break;
    }
    append(curve, Curve);
}

void CGraphList::clear() {
    graphs_.clear();
    kinds_.clear();
}

}  // namespace VirtualCanvas
