#pragma once
// What the pen shows on one page of the stroke being drawn, above the page's
// finished strokes: the pieces of outline the engine answered its points with
// (the fountain pen's provisional pieces among them), and above them the pen's
// newest segment, shown ahead of the outline (`InkAheadItem`). None of it is
// stored, uploaded or in an undo step: at the stroke's end the page takes the
// stroke's pieces into a stroke group, and the rest goes.
//
// A view paints the layer itself where a page shows only its ink and the pen
// (`paint`), walking the page's list of pieces rather than the scene's items.
#include <vector>

#include <QList>
#include <QPointF>
#include <QRegion>
#include <QTransform>

class GraphicsPathItem;
class InkAheadItem;
class QColor;
class QGraphicsItem;
class QGraphicsScene;
class QPainter;
class QPainterPath;

class PenLayer {
 public:
    // Adds the layer's items to `page`, at the level `z` (above the finished ink).
    PenLayer(QGraphicsScene* page, qreal z);
    ~PenLayer();
    PenLayer(const PenLayer&) = delete;
    PenLayer& operator=(const PenLayer&) = delete;

    // The layer's item on the page, and the item under it that holds the pieces
    // (pieces have no place or transform of their own).
    QGraphicsItem* item() const { return top_; }
    QGraphicsItem* piecesItem() const { return piecesItem_; }
    // The pieces in stacking order.
    const std::vector<QGraphicsItem*>& pieces() const;
    // How many of the page's items the layer makes up now.
    int itemCount() const;

    // A piece of the stroke's outline; a provisional one goes at the stroke's end.
    void addPiece(const QPainterPath& path, bool provisional);
    const QList<GraphicsPathItem*>& strokePieces() const { return strokePieces_; }
    const QList<GraphicsPathItem*>& provisionalPieces() const { return provisionalPieces_; }
    // The stroke's pieces, taken off the layer: the caller owns them. The
    // provisional pieces are deleted.
    QList<GraphicsPathItem*> takeStroke();
    // Deletes every piece of the stroke (a cancelled stroke).
    void dropStroke();
    // Forgets the pieces of a stroke never ended on this page (the next press).
    void forgetStroke() { strokePieces_.clear(); }

    // The pen goes down at `point`: its segments start there.
    void startAhead(const QPointF& point);
    // Shows the segment from the last point shown to `newest` (from `newest`
    // itself when the pen has not been down on this page since it was left).
    void showAhead(const QPointF& newest, const QColor& colour, qreal width);
    // Takes the segment off the page.
    void withdrawAhead();
    // The segment while it is shown, else null.
    const InkAheadItem* inkAhead() const;
    // The page is no longer shown, maybe with the pen down: nothing provisional
    // stays, and segments start afresh where the pen comes back.
    void leave();
    // Hides the segment for a picture of the page; gives back whether it was shown.
    bool hideAhead();
    void unhideAhead();

    // Paints the layer where it meets `area` (device pixels) through `view` (scene
    // to device); adds the places painted to `painted`.
    void paint(QPainter* painter, const QTransform& view, const QRegion& area, QRegion* painted) const;

 private:
    QGraphicsScene* page_;
    QGraphicsItem* top_;
    QGraphicsItem* piecesItem_;  // under top_
    QList<GraphicsPathItem*> strokePieces_;
    QList<GraphicsPathItem*> provisionalPieces_;
    InkAheadItem* ahead_ = nullptr;
    QPointF aheadFrom_;  // the last pen point shown: the outline reaches it with the next one
    bool anchored_ = false;  // aheadFrom_ is a point the pen drew through on this page
};

// Paints one item as the scene paints it (without its children); `transform`
// maps the item to the painter's device.
void paintItemAlone(QPainter* painter, QGraphicsItem* item, const QTransform& transform, qreal opacity);

// Where an item is painted on the device: its bounds through `transform`, and
// (as the scene reckons an item's place) two pixels more for antialiasing.
QRect paintedPlace(const QGraphicsItem* item, const QTransform& transform);
