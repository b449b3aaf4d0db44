#include "board/scene/stroke_item.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/path_item.h"
#include "board/scene/scene_tools.h"
#include "board/scene/tool_state.h"
#include "board/scene/transform_controller.h"

namespace {

SceneTools* shownSceneTools() {
    GraphicsView* view = ToolState::instance()->view();
    GraphicsScene* scene = view ? view->graphicsScene() : nullptr;
    return scene ? scene->sceneTools() : nullptr;
}

}  // namespace

GraphicsStrokeItem::GraphicsStrokeItem() {
    setFlags(ItemSendsGeometryChanges | ItemContainsChildrenInShape);
    setZValue(ToolState::instance()->strokeZ());
}

QPainterPath GraphicsStrokeItem::shape() const {
    QPainterPath path;
    for (QGraphicsItem* child : childItems()) path.addPath(child->mapToParent(child->shape()));
    return path;
}

bool GraphicsStrokeItem::contains(const QPointF& point) const {
    for (QGraphicsItem* child : childItems()) {
        if (child->contains(child->mapFromParent(point))) return true;
    }
    return false;
}

void GraphicsStrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // No selection outline: a selected stroke is marked by the frame instead.
    QStyleOptionGraphicsItem plain(*option);
    plain.state = QStyle::State_None;
    QGraphicsItemGroup::paint(painter, &plain, widget);
}

void GraphicsStrokeItem::setSelectable(bool selectable) {
    if (selectable) {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges |
                 ItemContainsChildrenInShape);
    } else {
        setFlags(ItemSendsGeometryChanges | ItemContainsChildrenInShape);
    }
}

void GraphicsStrokeItem::scaleChildren(double sx, double sy, const QPointF& centre) {
    for (QGraphicsItem* child : childItems()) {
        if (child->type() == GraphicsPathItem::Type) static_cast<GraphicsPathItem*>(child)->scaleAbout(sx, sy, centre);
        child->setGroup(this);  // the group's bounds follow the new geometry
    }
    placement_ *= QTransform(sx, 0, 0, sy, centre.x() * (1 - sx), centre.y() * (1 - sy));
    noteStrokeGeometry(this);
}

void GraphicsStrokeItem::translateChildren(double dx, double dy) {
    for (QGraphicsItem* child : childItems()) {
        if (child->type() == GraphicsPathItem::Type) static_cast<GraphicsPathItem*>(child)->translateBy(dx, dy);
        child->setGroup(this);
    }
    placement_ *= QTransform::fromTranslate(dx, dy);
    noteStrokeGeometry(this);
}

QPainterPath GraphicsStrokeItem::placedSince(const QTransform& then, const QPainterPath& path) const {
    if (then == placement_) return path;
    return (then.inverted() * placement_).map(path);
}

void GraphicsStrokeItem::setMoveOffset(double x, double y, bool absolute) {
    if (absolute) {
        moveOffset_ = QPointF(x, y);
    } else {
        moveOffset_ += QPointF(x, y);
    }
}

void GraphicsStrokeItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    ToolState* ts = ToolState::instance();
    if (ts->tool() == ToolMode::Select) {
        ts->setTool(ToolMode::MoveGroup);
        if (SceneTools* tools = shownSceneTools()) tools->selectItem()->deactivate();
        moveOffset_ = QPointF();
        pressItemPos_ = pos();
    }
    QGraphicsItemGroup::mousePressEvent(event);
}

void GraphicsStrokeItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { QGraphicsItemGroup::mouseMoveEvent(event); }

void GraphicsStrokeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    finishDrag();
    QGraphicsItemGroup::mouseReleaseEvent(event);
}

void GraphicsStrokeItem::finishDrag() {
    ToolState* ts = ToolState::instance();
    if (ts->tool() != ToolMode::MoveGroup) return;
    // The displacement the group was dragged by, as the page shows it, goes into
    // the children's geometry; the group itself returns to where it rests.
    const QPointF offset = pos() - pressItemPos_;
    translateChildren(offset.x(), offset.y());
    setPos(pressItemPos_);
    moveOffset_ = QPointF();
    if (SceneTools* tools = shownSceneTools()) tools->transformController()->selectStroke(this);
    ts->setTool(ToolMode::Transform);
}

void GraphicsStrokeItem::endDrag() {
    finishDrag();
    QGraphicsItem* grabber = scene() ? scene()->mouseGrabberItem() : nullptr;
    if (grabber && (grabber == this || isAncestorOf(grabber))) grabber->ungrabMouse();
}

QVariant GraphicsStrokeItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    switch (change) {
        case ItemPositionHasChanged:
        case ItemTransformHasChanged:
        case ItemParentHasChanged:
        case ItemRotationHasChanged:
        case ItemScaleHasChanged:
        case ItemTransformOriginPointHasChanged:
        case ItemOpacityHasChanged:
        case ItemZValueHasChanged:
        case ItemChildAddedChange:
        case ItemChildRemovedChange:
            noteStrokeGeometry(this);
            break;
        case ItemVisibleHasChanged:
            // The scene tells every item it has just added that it is visible:
            // no change of the page's ink (a new stroke is drawn on top of it).
            if (value.toBool() == visible_) break;
            visible_ = value.toBool();
            noteStrokeGeometry(this);
            break;
        default: break;
    }
    return QGraphicsItemGroup::itemChange(change, value);
}
