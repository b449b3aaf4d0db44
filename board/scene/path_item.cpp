#include "board/scene/path_item.h"

#include <algorithm>

#include <QBrush>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"

namespace {

// Items of one colour share one brush: a brush of its own costs every pen
// piece and every stroke an allocation. (GUI thread only.)
QBrush solidBrush(const QColor& colour) {
    static QBrush last;
    if (last.style() != Qt::SolidPattern || last.color() != colour) last = QBrush(colour, Qt::SolidPattern);
    return last;
}

}  // namespace

GraphicsPathItem::GraphicsPathItem() {
    const ToolState* ts = ToolState::instance();
    switch (ts->tool()) {
        case ToolMode::Pen:
            setBrush(solidBrush(ts->penColour()));
            setPen(ts->outlined() ? QPen(ts->outlineColour()) : QPen(Qt::NoPen));
            setZValue(ts->strokeZ());
            break;
        case ToolMode::Eraser:
            setBrush(solidBrush(ts->eraserColour()));
            setPen(ts->outlined() ? QPen(ts->eraserColour()) : QPen(Qt::NoPen));
            setZValue(ts->strokeZ());
            break;
        default: break;
    }
}

void GraphicsPathItem::setPath(const QPainterPath& path) {
    ++inkRevision_;
    if (isCompact()) {
        setOutline(path);  // (a compact outline stays compact: cuts, undos)
        return;
    }
    path_ = path;
    QGraphicsPathItem::setPath(path_);
}

void GraphicsPathItem::setOutline(const QPainterPath& path) {
    ++inkRevision_;
    prepareGeometryChange();
    if (path.elementCount() == 0) {
        xy_.clear();
        kinds_.clear();
        setPath(path);
        return;
    }
    path_ = QPainterPath();
    QGraphicsPathItem::setPath(QPainterPath());  // (the base holds no copy)
    keepCompact(path);
    update();
}

void GraphicsPathItem::keepCompact(const QPainterPath& path) {
    const int n = path.elementCount();
    std::vector<float> xy(2 * static_cast<std::size_t>(n));
    std::vector<std::uint8_t> kinds(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        xy[2 * i] = static_cast<float>(e.x);
        xy[2 * i + 1] = static_cast<float>(e.y);
        kinds[i] = static_cast<std::uint8_t>(e.type);
    }
    xy_.swap(xy);  // (storage of exactly its size)
    kinds_.swap(kinds);
    rule_ = path.fillRule();
    reckonBounds();
}

void GraphicsPathItem::reckonBounds() {
    // As the base reckons a path's bounds: its control points, or its stroke's
    // when the outline is drawn with a pen.
    const bool pen = this->pen().style() != Qt::NoPen && this->pen().widthF() > 0;
    if (pen) {
        bounds_ = shape().controlPointRect();
        return;
    }
    float left = xy_[0], right = xy_[0], top = xy_[1], bottom = xy_[1];
    for (std::size_t i = 2; i < xy_.size(); i += 2) {
        left = std::min(left, xy_[i]);
        right = std::max(right, xy_[i]);
        top = std::min(top, xy_[i + 1]);
        bottom = std::max(bottom, xy_[i + 1]);
    }
    bounds_ = QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPainterPath GraphicsPathItem::path() const {
    if (!isCompact()) return path_;
    QPainterPath p;
    p.setFillRule(rule_);
    p.reserve(static_cast<int>(kinds_.size()));
    const std::size_t n = kinds_.size();
    // A subpath of straight lines is added at once (element by element, each
    // line is checked and appended on its own).
    QPolygonF run;
    bool lines = false;  // the subpath under way is a move and lines, gathered in `run`
    const auto addRun = [&] {
        if (run.size() == 1) p.moveTo(run.front());
        if (run.size() > 1) p.addPolygon(run);
        run.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF at(xy_[2 * i], xy_[2 * i + 1]);
        switch (kinds_[i]) {
            case QPainterPath::MoveToElement:
                addRun();
                run.append(at);
                lines = true;
                break;
            case QPainterPath::LineToElement:
                if (lines) {
                    run.append(at);
                } else {
                    p.lineTo(at);
                }
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < n) {
                    addRun();
                    lines = false;
                    p.cubicTo(at, QPointF(xy_[2 * i + 2], xy_[2 * i + 3]), QPointF(xy_[2 * i + 4], xy_[2 * i + 5]));
                    i += 2;
                }
                break;
            default: break;  // (data elements are taken with their curve)
        }
    }
    addRun();
    return p;
}

std::size_t GraphicsPathItem::outlineBytes() const {
    if (isCompact()) return xy_.size() * sizeof(float) + kinds_.size();
    return static_cast<std::size_t>(path_.elementCount()) * sizeof(QPainterPath::Element);
}

QRectF GraphicsPathItem::boundingRect() const { return isCompact() ? bounds_ : QGraphicsPathItem::boundingRect(); }

QPainterPath GraphicsPathItem::shape() const {
    if (!isCompact()) return QGraphicsPathItem::shape();
    const QPainterPath outline = path();
    const QPen pen = this->pen();
    if (pen.style() == Qt::NoPen) return outline;
    // The outline and the area its pen covers (a pen of no width still covers a hair).
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    stroker.setWidth(pen.widthF() > 0 ? pen.widthF() : 1e-8);
    QPainterPath area = stroker.createStroke(outline);
    area.addPath(outline);
    return area;
}

template <typename Map>
void GraphicsPathItem::mapElements(Map map) {
    // Every element, control points of curves included, goes through the map.
    if (isCompact()) {
        prepareGeometryChange();
        for (std::size_t i = 0; i < xy_.size(); i += 2) {
            const QPointF p = map(QPointF(xy_[i], xy_[i + 1]));
            xy_[i] = static_cast<float>(p.x());
            xy_[i + 1] = static_cast<float>(p.y());
        }
        reckonBounds();
        update();
        return;
    }
    for (int i = 0; i < path_.elementCount(); ++i) {
        const QPainterPath::Element e = path_.elementAt(i);
        const QPointF p = map(QPointF(e.x, e.y));
        path_.setElementPositionAt(i, p.x(), p.y());
    }
    QGraphicsPathItem::setPath(path_);
}

void GraphicsPathItem::scaleBy(double sx, double sy) {
    mapElements([=](const QPointF& p) { return QPointF(p.x() * sx, p.y() * sy); });
}

void GraphicsPathItem::scaleAbout(double sx, double sy, const QPointF& c) {
    mapElements([=](const QPointF& p) { return QPointF(c.x() + (p.x() - c.x()) * sx, c.y() + (p.y() - c.y()) * sy); });
}

void GraphicsPathItem::translateBy(double dx, double dy) {
    mapElements([=](const QPointF& p) { return QPointF(p.x() + dx, p.y() + dy); });
}

void GraphicsPathItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool selected = option->state & QStyle::State_Selected;
    if (isCompact()) {
        fillOutline(painter);
        if (selected) QGraphicsPathItem::paint(painter, option, widget);  // (the base adds the selection's mark)
        return;
    }
    if (!dynamic_cast<GraphicsStrokeItem*>(parentItem()) || selected) {
        QGraphicsPathItem::paint(painter, option, widget);
        return;
    }
    fillOutline(painter);
}

void GraphicsPathItem::fillOutline(QPainter* painter) const {
    // A finished stroke's outline is filled from a copy of its own: the paint
    // engine keeps a converted copy inside the data of every path it fills,
    // which would almost double what each stroke on a page holds. (The pen's
    // pieces keep theirs: they are painted again at every sample.) The copy
    // also leaves the item untouched, so that threads drawing parts of one
    // picture may fill the same outline at once.
    painter->setPen(pen());
    painter->setBrush(brush());
    if (isCompact()) {
        // One subpath of straight lines without a pen (most strokes) is filled as
        // a polygon straight from its points, with no painter path made.
        const bool polygon = pen().style() == Qt::NoPen && kinds_.front() == QPainterPath::MoveToElement &&
                             std::all_of(kinds_.begin() + 1, kinds_.end(),
                                         [](std::uint8_t k) { return k == QPainterPath::LineToElement; });
        if (polygon) {
            thread_local std::vector<QPointF> points;
            points.resize(kinds_.size());
            for (std::size_t i = 0; i < points.size(); ++i) points[i] = QPointF(xy_[2 * i], xy_[2 * i + 1]);
            painter->drawPolygon(points.data(), static_cast<int>(points.size()), rule_);
            return;
        }
        painter->drawPath(path());
        return;
    }
    QPainterPath copy;
    copy.setFillRule(path_.fillRule());
    copy.addPath(path_);
    painter->drawPath(copy);
}
