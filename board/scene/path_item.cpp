#include "board/scene/path_item.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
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
    path_ = path;
    QGraphicsPathItem::setPath(path_);
}

template <typename Map>
void GraphicsPathItem::mapElements(Map map) {
    // Every element, control points of curves included, goes through the map.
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
    if (!dynamic_cast<GraphicsStrokeItem*>(parentItem()) || (option->state & QStyle::State_Selected)) {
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
    // also leaves the item's path untouched, so that threads drawing parts of
    // one picture may fill the same outline at once.
    QPainterPath copy;
    copy.setFillRule(path_.fillRule());
    copy.addPath(path_);
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawPath(copy);
}
