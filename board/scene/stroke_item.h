#pragma once
// One finished pen stroke on a page: an item group whose children are the
// path items of the stroke's outline. The scene adds, removes, erases in and
// scales it as a unit; with the selection tool it can be dragged directly.
#include <string>

#include <QGraphicsItemGroup>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class GraphicsStrokeItem : public QGraphicsItemGroup {
 public:
    enum { Type = 11 };

    GraphicsStrokeItem();
    ~GraphicsStrokeItem() override = default;

    void setType(int type) { typeValue_ = type; }
    int type() const override { return typeValue_; }
    // The children's shapes one after the other: hit tests see the drawn ink.
    QPainterPath shape() const override;
    // Whether a point lies on the ink of any child (without building the shape).
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setSelectable(bool selectable);
    void scaleChildren(double sx, double sy, const QPointF& centre);
    void translateChildren(double dx, double dy);
    // Every scale and move of the children's outlines since the group was made,
    // in one: a geometry the page kept of a child at one placement is where the
    // child is now through `placement()` from then (`placedSince`).
    const QTransform& placement() const { return placement_; }
    QPainterPath placedSince(const QTransform& then, const QPainterPath& path) const;
    // A drag of the group with the select tool ends here and now, as at its
    // release, wherever the pointer goes on; any other hold of the pointer ends.
    void endDrag();
    void multiplyScale(double factor) { scale_ *= factor; }
    double scaleValue() const { return scale_; }
    void setMoveOffset(double x, double y, bool absolute);
    QPointF moveOffset() const { return moveOffset_; }
    // The id of the stroke's spirit in the page's vector model (empty for a
    // group drawn by nobody's pen), which the page lets go of with the group.
    void setSpiritId(const std::string& id) { spiritId_ = id; }
    const std::string& spiritId() const { return spiritId_; }
    // Its bounds in the scene when its page last noted them (a change of its
    // geometry is painted again where it was and where it is).
    void setNotedBounds(const QRectF& bounds) { notedBounds_ = bounds; }
    const QRectF& notedBounds() const { return notedBounds_; }

 protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
    // The release of a drag with the select tool.
    void finishDrag();

    double scale_ = 1.0;
    int typeValue_ = Type;
    bool visible_ = true;  // as last noted to the page
    QPointF pressItemPos_;  // where the group rested at the press of a drag
    QPointF moveOffset_;
    std::string spiritId_;
    QRectF notedBounds_;
    QTransform placement_;
};
