#pragma once
// One drawn outline of a stroke: a filled painter path, styled from the tool
// state when it is created. Its geometry operations edit the path itself, so
// moves and scales live in the path, not in the item's transform.
#include <QGraphicsPathItem>
#include <QPainterPath>

class GraphicsPathItem : public QGraphicsPathItem {
 public:
    enum { Type = 6 };

    GraphicsPathItem();
    ~GraphicsPathItem() override = default;

    void setPath(const QPainterPath& path);
    void scaleBy(double sx, double sy);
    void scaleAbout(double sx, double sy, const QPointF& centre);
    void translateBy(double dx, double dy);

    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Fills the outline as a finished stroke's (the painter's hints as they are).
    // Reads the item only, without caching anything in it.
    void fillOutline(QPainter* painter) const;

 private:
    template <typename Map>
    void mapElements(Map map);

    QPainterPath path_;
};
