#include "board/scene/path_item.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include "board/scene/tool_state.h"

GraphicsPathItem::GraphicsPathItem() {
    const ToolState* ts = ToolState::instance();
    switch (ts->tool()) {
        case ToolMode::Pen:
            setBrush(QBrush(ts->penColour(), Qt::SolidPattern));
            setPen(ts->outlined() ? QPen(ts->outlineColour()) : QPen(Qt::NoPen));
            setZValue(ts->strokeZ());
            break;
        case ToolMode::Eraser:
            setBrush(QBrush(ts->eraserColour(), Qt::SolidPattern));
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
    QGraphicsPathItem::paint(painter, option, widget);
}
