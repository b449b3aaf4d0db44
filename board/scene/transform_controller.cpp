#include "board/scene/transform_controller.h"

#include <memory>

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <QSet>
#include <QStyleOptionGraphicsItem>

#include "board/scene/graphics_scene.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {
const QColor kFrameColour(0x48, 0x99, 0xFE);
}

ItemTransformController::CornerHandle::CornerHandle() {
    setRect(-10, -10, 20, 20);
    setPen(QPen(QBrush(kFrameColour), 2, Qt::SolidLine));
    setBrush(QBrush(Qt::white, Qt::SolidPattern));
    setZValue(kToolTopZ);
}

ItemTransformController::ItemTransformController(GraphicsScene* scene)
    : leftTop_(new LeftTopCtrlRect),
      rightTop_(new RightTopCtrlRect),
      leftBottom_(new LeftBottomCtrlRect),
      rightBottom_(new RightBottomCtrlRect),
      scene_(scene) {
    setPen(QPen(QBrush(kFrameColour), 2, Qt::DashDotLine));
    setBrush(Qt::NoBrush);
    setZValue(kFrameZ);
    const GraphicsItemFlags flags = ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges;
    setFlags(flags);
    leftTop_->setFlags(flags);
    rightTop_->setFlags(flags);
    for (CornerHandle* h : {leftTop_, rightTop_, leftBottom_, rightBottom_}) scene->addItem(h);
    scene->addItem(this);
}

ItemTransformController::~ItemTransformController() {
    // The handles belong to the scene's items; the container goes with the
    // groups it still holds.
    delete container_;
}

void ItemTransformController::selectStroke(GraphicsStrokeItem* group) { selectGroups({group}); }

void ItemTransformController::selectGroups(const QList<GraphicsStrokeItem*>& groups) {
    groups_.clear();
    topLeft_ = bottomRight_ = QPointF();
    if (container_) {
        releaseGroups();  // (the strokes of the last selection back in their places)
        if (container_->scene()) {
            container_->scene()->destroyItemGroup(container_);
        } else {
            delete container_;
        }
        container_ = nullptr;
    }
    groups_ = groups;
    // The container joins the page first, so that the groups never leave it
    // while they change parent.
    container_ = new QGraphicsItemGroup;
    scene_->addItem(container_);
    QPainterPath united;
    for (GraphicsStrokeItem* g : groups_) {
        united.addPath(g->sceneTransform().map(g->shape()));
        container_->addToGroup(g);
    }
    ToolState::instance()->setTool(ToolMode::Transform);
    setFrameRect(united.boundingRect());
    activate();
}

void ItemTransformController::placeHandles() {
    const QRectF r(topLeft_, bottomRight_);
    leftTop_->setPos(topLeft_);
    rightTop_->setPos(topLeft_ + QPointF(r.width(), 0));
    leftBottom_->setPos(topLeft_ + QPointF(0, r.height()));
    rightBottom_->setPos(bottomRight_);
}

void ItemTransformController::setFrameRect(const QRectF& rect) {
    topLeft_ = rect.topLeft();
    bottomRight_ = rect.bottomRight();
    placeHandles();
    setRect(mapRectFromScene(rect));
}

void ItemTransformController::scaleFrame(double sx, double sy, const QPointF& c) {
    const QPointF tl(c.x() + (topLeft_.x() - c.x()) * sx, c.y() + (topLeft_.y() - c.y()) * sy);
    const QPointF br(c.x() + (bottomRight_.x() - c.x()) * sx, c.y() + (bottomRight_.y() - c.y()) * sy);
    setFrameRect(QRectF(tl, br));
}

void ItemTransformController::activate() {
    setOpacity(1);
    for (CornerHandle* h : {leftTop_, rightTop_, leftBottom_, rightBottom_}) h->setOpacity(1);
}

void ItemTransformController::resetContainer() {
    if (!container_) return;
    container_->setPos(0, 0);
    container_->setTransform(QTransform());
}

void ItemTransformController::deactivate() {
    for (CornerHandle* h : {leftTop_, rightTop_, leftBottom_, rightBottom_}) h->setOpacity(0);
    if (!groups_.isEmpty()) resetContainer();
    setOpacity(0);
}

void ItemTransformController::clearSelection() {
    deactivate();
    groups_.clear();
    moveOffset_ = QPointF();
}

void ItemTransformController::releaseGroups() {
    deactivate();
    if (!container_ || container_->childItems().isEmpty()) return;
    resetContainer();
    // Held by the container the strokes are painted one by one, under the
    // others; among them again, the page is painted from its picture.
    const QList<GraphicsStrokeItem*>& page = scene_->groups();
    QSet<GraphicsStrokeItem*> released;
    for (GraphicsStrokeItem* g : page) {
        if (g->parentItem() != container_) continue;
        container_->removeFromGroup(g);
        if (g->scene() == scene_) released.insert(g);
    }
    // They came back on top of the others: each goes back before the stroke
    // that followed it on the page.
    GraphicsStrokeItem* next = nullptr;
    for (int i = page.size() - 1; i >= 0; --i) {
        GraphicsStrokeItem* g = page[i];
        if (released.contains(g)) {
            if (next) g->stackBefore(next);
            next = g;
        } else if (g->scene() == scene_ && !g->parentItem()) {
            next = g;
        }
    }
}

void ItemTransformController::dropSelection() {
    releaseGroups();
    groups_.clear();
    moveOffset_ = QPointF();
    setFrameRect(QRectF());
}

void ItemTransformController::followFrame() {
    const QRectF r = mapRectToScene(rect());
    const QPointF delta = r.topLeft() - topLeft_;
    moveOffset_ += delta;
    if (container_) container_->moveBy(delta.x(), delta.y());
    topLeft_ = r.topLeft();
    bottomRight_ = r.bottomRight();
    if (!dragging_) placeHandles();
}

void ItemTransformController::regroup() {
    if (!container_) return;
    for (GraphicsStrokeItem* g : groups_) {
        // A group taken off the page (undo, clear) stays off it.
        if (g->scene() == scene_) container_->addToGroup(g);
    }
}

void ItemTransformController::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    QStyleOptionGraphicsItem plain(*option);
    plain.state = QStyle::State_None;
    QGraphicsRectItem::paint(painter, &plain, widget);
}

void ItemTransformController::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    dragging_ = false;
    if (groups_.isEmpty()) return;
    followFrame();
    regroup();
    QGraphicsRectItem::mousePressEvent(event);
}

void ItemTransformController::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (groups_.isEmpty()) return;
    if (!dragging_) deactivate();
    dragging_ = true;
    followFrame();
    QGraphicsRectItem::mouseMoveEvent(event);
}

void ItemTransformController::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    dragging_ = false;
    if (groups_.isEmpty()) return;
    finishDrag();
    QGraphicsRectItem::mouseReleaseEvent(event);
}

void ItemTransformController::finishDrag() {
    followFrame();
    activate();
    resetContainer();
    // (A press on the frame that moved nothing makes no step, as a pinch or a pan.)
    if (moveOffset_.isNull()) return;
    auto command = std::make_shared<UndoRedo::ItemGroupMoveCommand>(scene_, groups_, moveOffset_);
    scene_->keepCommand(command);  // before the push (see GraphicsScene::pushKept)
    UndoManager::instance()->push(command);
    moveOffset_ = QPointF();
}

void ItemTransformController::endDrag() {
    dragging_ = false;
    if (!groups_.isEmpty()) finishDrag();
    if (scene() && scene()->mouseGrabberItem() == this) ungrabMouse();
}
