#include "board/scene/pen_layer.h"

#include <algorithm>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "board/scene/graphics_view.h"
#include "board/scene/path_item.h"
#include "common/qt/ink_ahead.h"

namespace {

// Holds what the pen shows; draws nothing itself.
class Holder : public QGraphicsItem {
 public:
    explicit Holder(qreal z) {
        setFlag(ItemHasNoContents);
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(z);
    }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

// The pieces of the stroke, all at one level, so that a new piece joins the end
// of the list in its stacking order (no re-sort of its siblings). It keeps that
// list itself: a view painting the pen walks it at every sample.
class PiecesHolder : public Holder {
 public:
    PiecesHolder() : Holder(0) {}
    const std::vector<QGraphicsItem*>& pieces() const { return pieces_; }

 protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        if (change == ItemChildAddedChange) pieces_.push_back(qvariant_cast<QGraphicsItem*>(value));
        if (change == ItemChildRemovedChange) {
            // (Pieces leave oldest first.)
            const auto gone = std::find(pieces_.begin(), pieces_.end(), qvariant_cast<QGraphicsItem*>(value));
            if (gone != pieces_.end()) pieces_.erase(gone);
            // A view may have painted the piece without looking it up: where it
            // painted pen ink that way is painted again.
            if (QGraphicsScene* s = scene()) {
                for (QGraphicsView* v : s->views()) {
                    if (auto* view = qobject_cast<GraphicsView*>(v)) view->penInkLeft();
                }
            }
        }
        return Holder::itemChange(change, value);
    }

 private:
    std::vector<QGraphicsItem*> pieces_;
};

}  // namespace

PenLayer::PenLayer(QGraphicsScene* page, qreal z)
    : page_(page), top_(new Holder(z)), piecesItem_(new PiecesHolder) {
    // Above the finished strokes, below the tools: the pieces, and above them
    // the segment ahead of the outline.
    piecesItem_->setParentItem(top_);
    page_->addItem(top_);
}

PenLayer::~PenLayer() {
    // (The page deletes its items, the pieces among them.)
    delete ahead_;
}

const std::vector<QGraphicsItem*>& PenLayer::pieces() const {
    return static_cast<const PiecesHolder*>(piecesItem_)->pieces();
}

int PenLayer::itemCount() const {
    return 2 + static_cast<int>(pieces().size()) + (ahead_ && ahead_->scene() == page_ ? 1 : 0);
}

void PenLayer::addPiece(const QPainterPath& path, bool provisional) {
    auto* piece = new GraphicsPathItem;
    piece->setPath(path);
    piece->setParentItem(piecesItem_);
    (provisional ? provisionalPieces_ : strokePieces_).append(piece);
}

QList<GraphicsPathItem*> PenLayer::takeStroke() {
    QList<GraphicsPathItem*> taken;
    taken.swap(strokePieces_);
    for (GraphicsPathItem* piece : taken) page_->removeItem(piece);
    qDeleteAll(provisionalPieces_);
    provisionalPieces_.clear();
    return taken;
}

void PenLayer::dropStroke() {
    qDeleteAll(takeStroke());
}

void PenLayer::startAhead(const QPointF& point) {
    aheadFrom_ = point;
    anchored_ = true;
}

void PenLayer::showAhead(const QPointF& newest, const QColor& colour, qreal width) {
    if (!anchored_) startAhead(newest);
    if (!InkAheadItem::enabled()) return;
    ahead_ = InkAheadItem::renewed(ahead_);
    // Under the layer: joining the page's top level at every pen down would
    // cost a walk of a full page's strokes.
    ahead_->showSegment(page_, aheadFrom_, newest, colour, width, top_);
    aheadFrom_ = newest;
}

void PenLayer::withdrawAhead() {
    if (ahead_) ahead_->withdraw();
}

const InkAheadItem* PenLayer::inkAhead() const { return ahead_ && ahead_->isShown() ? ahead_ : nullptr; }

void PenLayer::leave() {
    withdrawAhead();
    anchored_ = false;
    qDeleteAll(provisionalPieces_);
    provisionalPieces_.clear();
}

bool PenLayer::hideAhead() {
    const bool shown = ahead_ && ahead_->isVisible();
    if (shown) ahead_->setVisible(false);
    return shown;
}

void PenLayer::unhideAhead() {
    if (ahead_) ahead_->setVisible(true);
}

void paintItemAlone(QPainter* painter, QGraphicsItem* item, const QTransform& transform, qreal opacity) {
    painter->setWorldTransform(transform);
    painter->setOpacity(opacity);
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_None;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    item->paint(painter, &option, nullptr);
}

QRect paintedPlace(const QGraphicsItem* item, const QTransform& transform) {
    return transform.mapRect(item->boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

namespace {

// Paints `item` and its children, in stacking order, where they meet `area`;
// the pieces from the layer's own list, with one transform for all of them
// and no copy or sort of the child list.
void paintSubtree(QPainter* painter, QGraphicsItem* item, const QTransform& view, qreal parentOpacity,
                  const QRegion& area, QRegion* painted, const QGraphicsItem* piecesItem,
                  const std::vector<QGraphicsItem*>& pieces) {
    if (!item->isVisible()) return;
    const qreal opacity =
        item->opacity() * (item->flags() & QGraphicsItem::ItemIgnoresParentOpacity ? 1.0 : parentOpacity);
    if (opacity <= 0) return;
    const QTransform transform = view.isIdentity() ? item->sceneTransform() : item->sceneTransform() * view;
    if (item == piecesItem) {
        for (QGraphicsItem* piece : pieces) {
            if (!piece->isVisible()) continue;
            const QRect place = paintedPlace(piece, transform);
            if (!area.intersects(place)) continue;
            paintItemAlone(painter, piece, transform, piece->opacity() * opacity);
            *painted += place;
        }
        return;
    }
    if (!(item->flags() & QGraphicsItem::ItemHasNoContents)) {
        const QRect place = paintedPlace(item, transform);
        if (area.intersects(place)) {
            paintItemAlone(painter, item, transform, opacity);
            *painted += place;
        }
    }
    const QList<QGraphicsItem*> children = item->childItems();
    for (QGraphicsItem* child : children) {
        paintSubtree(painter, child, view, opacity, area, painted, piecesItem, pieces);
    }
}

}  // namespace

void PenLayer::paint(QPainter* painter, const QTransform& view, const QRegion& area, QRegion* painted) const {
    const qreal above = top_->parentItem() ? top_->parentItem()->effectiveOpacity() : 1.0;
    paintSubtree(painter, top_, view, above, area, painted, piecesItem_, pieces());
}
