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
    noteStrokeGeometry(this);
}

void GraphicsStrokeItem::translateChildren(double dx, double dy) {
    for (QGraphicsItem* child : childItems()) {
        if (child->type() == GraphicsPathItem::Type) static_cast<GraphicsPathItem*>(child)->translateBy(dx, dy);
        child->setGroup(this);
    }
    noteStrokeGeometry(this);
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
        pressPos_ = event->scenePos();
    }
    QGraphicsItemGroup::mousePressEvent(event);
}

void GraphicsStrokeItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { QGraphicsItemGroup::mouseMoveEvent(event); }

void GraphicsStrokeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    ToolState* ts = ToolState::instance();
    if (ts->tool() == ToolMode::MoveGroup) {
        // The displacement goes into the children's geometry; the group
        // itself returns to where it was.
        moveOffset_ = event->scenePos() - pressPos_;
        translateChildren(moveOffset_.x(), moveOffset_.y());
        moveBy(-moveOffset_.x(), -moveOffset_.y());
        moveOffset_ = QPointF();
        pressPos_ = QPointF();
        if (SceneTools* tools = shownSceneTools()) tools->transformController()->selectStroke(this);
        ts->setTool(ToolMode::Transform);
    }
    QGraphicsItemGroup::mouseReleaseEvent(event);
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
