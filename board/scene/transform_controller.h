#pragma once
// The selection frame of a page: it holds the selected stroke groups in a
// container group, marks them with a dashed frame and four corner handles,
// and turns a drag of the frame into one undoable move of the strokes.
#include <QGraphicsEllipseItem>
#include <QGraphicsItemGroup>
#include <QGraphicsRectItem>
#include <QList>

#include "board/scene/scene_tools.h"

class GraphicsScene;
class GraphicsStrokeItem;

class ItemTransformController : public QGraphicsRectItem, public ItemTool {
 public:
    // Corner handles: decoration only, they swallow the pointer and do nothing.
    class CornerHandle : public QGraphicsEllipseItem {
     public:
        CornerHandle();

     protected:
        void mousePressEvent(QGraphicsSceneMouseEvent*) override {}
        void mouseMoveEvent(QGraphicsSceneMouseEvent*) override {}
        void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {}
    };
    class LeftTopCtrlRect : public CornerHandle {};
    class RightTopCtrlRect : public CornerHandle {};
    class LeftBottomCtrlRect : public CornerHandle {};
    class RightBottomCtrlRect : public CornerHandle {};

    explicit ItemTransformController(GraphicsScene* scene);
    ~ItemTransformController() override;

    void selectGroups(const QList<GraphicsStrokeItem*>& groups);
    void selectStroke(GraphicsStrokeItem* group);
    QRectF frameRect() const { return QRectF(topLeft_, bottomRight_); }
    QList<GraphicsStrokeItem*> selectedGroups() const { return groups_; }
    void scaleFrame(double sx, double sy, const QPointF& centre);
    void setFrameRect(const QRectF& rect);
    // Hides the frame and forgets the selection (its strokes are going away).
    void clearSelection();
    // Hides the frame and gives its strokes back to the page, in their places
    // in its stacking order (a press in the frame takes them up again).
    void releaseGroups();
    // As releaseGroups, and the selection is forgotten: no frame is left to press.
    void dropSelection();
    // A drag of the frame ends here and now, as at its release (a move with
    // its undo step), wherever the pointer goes on.
    void endDrag();
    QGraphicsItemGroup* container() const { return container_; }

    void activate() override;
    void deactivate() override;

    CornerHandle* leftTop() const { return leftTop_; }
    CornerHandle* rightTop() const { return rightTop_; }
    CornerHandle* leftBottom() const { return leftBottom_; }
    CornerHandle* rightBottom() const { return rightBottom_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
    // The release of a drag: the strokes' move, with its step when they moved.
    void finishDrag();
    void followFrame();
    void placeHandles();
    void resetContainer();
    void regroup();

    CornerHandle* leftTop_;
    CornerHandle* rightTop_;
    CornerHandle* leftBottom_;
    CornerHandle* rightBottom_;
    GraphicsScene* scene_;
    QPointF topLeft_;
    QPointF bottomRight_;
    QPointF moveOffset_;
    QList<GraphicsStrokeItem*> groups_;
    QGraphicsItemGroup* container_ = nullptr;
    bool dragging_ = false;
};
