#pragma once
// Plain shapes in scene coordinates that describe what a stroke or an eraser
// path covers, the list a spirit keeps them in, and the constructions that turn
// engine output points and eraser centres into shapes.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "board/canvas/ink_point.h"

namespace VirtualCanvas {

class CGraph {
 public:
    virtual ~CGraph() = default;
    // 2 for an ellipse, 1 for every other graph.
    virtual int shapeCode() const { return 1; }
};

// Axis-aligned rectangle by its top-left (x1, y1) and bottom-right (x2, y2).
class CRectF : public CGraph {
 public:
    CRectF() = default;
    CRectF(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
    CRectF(const CRectF& o) : CGraph(), x1(o.x1), y1(o.y1), x2(o.x2), y2(o.y2) {}
    CRectF& operator=(const CRectF& o) {
        x1 = o.x1;
        y1 = o.y1;
        x2 = o.x2;
        y2 = o.y2;
        return *this;
    }
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CRoundRectF : public CGraph {
 public:
    CRoundRectF() = default;
    CRoundRectF(const CRectF& r, float radius_) : rect(r), radius(radius_) {}
    CRectF rect;
    float radius = 0;
};

class CEllipseF : public CGraph {
 public:
    CEllipseF() = default;
    CEllipseF(float cx_, float cy_, float rx_, float ry_) : cx(cx_), cy(cy_), rx(rx_), ry(ry_) {}
    int shapeCode() const override { return 2; }
    float cx = 0, cy = 0, rx = 0, ry = 0;
};

struct CPointF {
    float x = 0;
    float y = 0;
};

// Polyline; a closed outline repeats no point and is closed by the reader.
class CCurveF : public CGraph {
 public:
    std::vector<CPointF> points;
};

enum GraphKind { Rect = 1, Ellipse = 2, Curve = 3, RoundRect = 4 };

using SizeF = std::pair<float, float>;  // width, height

// The shapes of one spirit, in drawing order, each with its kind.
class CGraphList {
 public:
    CGraphList() = default;
    CGraphList(const CGraphList&) = delete;
    CGraphList& operator=(const CGraphList&) = delete;
    ~CGraphList() { clear(); }

    void addDot(const InkPoint& p);
    void addRect(CRectF* rect);  // takes ownership
    void addRect(const InkPoint& centre, SizeF size);
    void addRoundRect(CRoundRectF* rect);  // takes ownership
    void addRoundRect(const InkPoint& centre, SizeF size, float radius);
    void addPolyline(const std::vector<InkPoint>& points);
    void addOutline(const std::vector<InkPoint>& points);
    void addBand(const InkPoint& a, const InkPoint& b, SizeF size);

    std::vector<int> kinds() const { return kinds_; }
    std::size_t size() const { return graphs_.size(); }
    const CGraph* at(std::size_t i) const { return graphs_[i].get(); }
    int kindAt(std::size_t i) const { return kinds_[i]; }
    void clear();

 private:
    void append(CGraph* g, int kind);
    std::vector<std::unique_ptr<CGraph>> graphs_;
    std::vector<int> kinds_;
};

// Construction helpers (exposed for the scene and for tests).
float angle(const InkPoint& a, const InkPoint& b);
std::pair<CPointF, CPointF> sidePoints(const InkPoint& p, float a);  // left, right
CRectF makeRect(const InkPoint& centre, SizeF size);
CRoundRectF makeRoundRect(const InkPoint& centre, SizeF size, float radius);
int octant(const InkPoint& a, const InkPoint& b);

}  // namespace VirtualCanvas
