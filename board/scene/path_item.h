#pragma once
// One drawn outline of a stroke: a filled painter path, styled from the tool
// state when it is created. Its geometry operations edit the path itself, so
// moves and scales live in the path, not in the item's transform.
//
// A finished stroke's outline (setOutline) is kept in single precision, a
// third of a painter path's room (whose elements hold two doubles and a
// type); its painter path is made when it is filled or hit. The pen's pieces,
// painted again at every sample, keep their painter paths.
#include <cstdint>
#include <vector>

#include <QGraphicsPathItem>
#include <QPainterPath>

class GraphicsPathItem : public QGraphicsPathItem {
 public:
    enum { Type = 6 };

    GraphicsPathItem();
    ~GraphicsPathItem() override = default;

    void setPath(const QPainterPath& path);
    // The outline of a finished stroke, kept compact.
    void setOutline(const QPainterPath& path);
    QPainterPath path() const;
    bool isCompact() const { return !kinds_.empty(); }
    // Changes whenever the outline is set anew (a cut, an undo's restore), not
    // when it is moved or scaled.
    quint32 inkRevision() const { return inkRevision_; }
    // The room the outline's elements take.
    std::size_t outlineBytes() const;

    void scaleBy(double sx, double sy);
    void scaleAbout(double sx, double sy, const QPointF& centre);
    void translateBy(double dx, double dy);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Fills the outline as a finished stroke's (the painter's hints as they are).
    // Reads the item only, without caching anything in it.
    void fillOutline(QPainter* painter) const;

 private:
    template <typename Map>
    void mapElements(Map map);
    void keepCompact(const QPainterPath& path);
    void reckonBounds();

    QPainterPath path_;  // unless compact
    // Compact: x and y of each element, and its type; the fill rule; the bounds.
    std::vector<float> xy_;
    std::vector<std::uint8_t> kinds_;
    Qt::FillRule rule_ = Qt::OddEvenFill;
    quint32 inkRevision_ = 0;
    QRectF bounds_;
};
