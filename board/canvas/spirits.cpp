#include "board/canvas/spirits.h"

#include "logging/clog.h"

namespace VirtualCanvas {

std::vector<InkPoint> CStrokeSpirit::processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                                  int& engineResult) {
    std::vector<InkPoint> out{point};
    engineResult = engine.processPoint(point, last, out);
    return out;
}

bool CStrokeSpirit::buildGraphs(std::vector<InkPoint> points) {
    if (points.empty()) return false;
    if (points.size() == 1) {
        graphs_.addDot(points.front());
        return true;
    }
    graphs_.addDot(points.front());
    graphs_.addOutline(points);
    graphs_.addDot(points.back());
    return true;
}

namespace {

// Output points only; the last one of a finished stroke carries the end mark.
std::vector<InkPoint> outputWithEndMark(const InkPoint& point, bool last, InkEngine& engine, int& engineResult) {
    std::vector<InkPoint> out;
    engineResult = engine.processPoint(point, last, out);
    if (last && !out.empty()) out.back().end = true;
    return out;
}

}  // namespace

std::vector<InkPoint> CMaoStrokeSpirit::processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                                     int& engineResult) {
    return outputWithEndMark(point, last, engine, engineResult);
}

std::vector<InkPoint> CPencilStrokeSpirit::processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                                        int& engineResult) {
    return outputWithEndMark(point, last, engine, engineResult);
}

std::vector<InkPoint> CPenStrokeSpirit::processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                                     int& engineResult) {
    return outputWithEndMark(point, last, engine, engineResult);
}

std::vector<InkPoint> CEllipseStrokeSpirit::processPoint(const InkPoint& point, bool last, InkEngine& engine,
                                                         int& engineResult) {
    std::vector<InkPoint> out;
    engineResult = engine.processPoint(point, last, out);
    if (out.size() > 1) out.push_back(out.front());
    return out;
}

bool CEllipseStrokeSpirit::buildGraphs(std::vector<InkPoint> points) {
    // Every point with its end mark closes one contour; points after the
    // last mark belong to no contour.
    std::vector<InkPoint> contour;
    for (const InkPoint& p : points) {
        contour.push_back(p);
        if (p.end) {
            graphs_.addPolyline(contour);
            contour.clear();
        }
    }
    return !points.empty();
}

void CEraseSpirit::addCentre(const InkPoint& point, bool /*last*/) { centres_.emplace_back(point.x, point.y); }

std::pair<float, float> CEraseSpirit::lastCentre() const {
    return centres_.empty() ? std::pair<float, float>(0, 0) : centres_.back();
}

namespace {

InkPoint centrePoint(const std::pair<float, float>& c) {
    InkPoint p;
    p.x = c.first;
    p.y = c.second;
    return p;
}

// The shape at every centre, joined by rectangle bands.
template <typename AddShape>
bool buildSweep(const std::vector<std::pair<float, float>>& centres, SizeF size, CGraphList& graphs,
                AddShape addShape) {
    if (centres.empty()) {
        gLog.debug("Erase point count = 0");
        return false;
    }
    addShape(centrePoint(centres[0]));
    for (std::size_t i = 0; i + 1 < centres.size(); ++i) {
        graphs.addBand(centrePoint(centres[i]), centrePoint(centres[i + 1]), size);
        addShape(centrePoint(centres[i + 1]));
    }
    return true;
}

}  // namespace

bool CRectEraseSpirit::buildEraseGraphs() {
    return buildSweep(centres_, size_, graphs_, [this](const InkPoint& c) { graphs_.addRect(c, size_); });
}

bool CRoundRectEraseSpirit::buildEraseGraphs() {
    return buildSweep(centres_, size_, graphs_,
                      [this](const InkPoint& c) { graphs_.addRoundRect(c, size_, radius_); });
}

CStrokeSpirit* newStrokeSpirit(int brushType) {
    switch (brushType) {
        case 1: return new CPencilStrokeSpirit;
        case 2:
        case 4: return new CEllipseStrokeSpirit;
        case 3: return new CMaoStrokeSpirit;
        case 5: return new CPenStrokeSpirit;
        default: return nullptr;
    }
}

}  // namespace VirtualCanvas
