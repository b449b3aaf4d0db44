#include "common/qt/ink_ahead.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

InkAheadItem::InkAheadItem() {
  // Above the ink of the page, below the tools (eraser markers and frames).
  setZValue(50);
  setAcceptedMouseButtons(Qt::NoButton);
}

void InkAheadItem::showSegment(QGraphicsScene* scene, const QPointF& from, const QPointF& to,
                               const QColor& colour, qreal width, QGraphicsItem* parent) {
  if (!scene || (parent && parent->scene() != scene)) return;
  // Where it was is painted again by name: a view may have painted it there
  // without the scene noting the place.
  if (this->scene()) this->scene()->update(sceneBoundingRect());
  prepareGeometryChange();
  from_ = from;
  to_ = to;
  colour_ = colour;
  width_ = width > 0 ? width : 1;
  if (parent) {
    if (parentItem() != parent) setParentItem(parent);
  } else if (this->scene() != scene) {
    scene->addItem(this);
  }
  update();
}

void InkAheadItem::withdraw() {
  if (QGraphicsScene* s = scene()) {
    s->update(sceneBoundingRect());  // (as in showSegment)
    s->removeItem(this);
  }
}

InkAheadItem* InkAheadItem::renewed(InkAheadItem* item) {
  if (item && !item->paintedByScene_ && item->scene()) return item;
  if (item) item->withdraw();
  delete item;
  return new InkAheadItem;
}

QRectF InkAheadItem::boundingRect() const {
  const qreal r = width_ / 2 + 1;
  return QRectF(from_, to_).normalized().adjusted(-r, -r, r, r);
}

void InkAheadItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) {
  // (A view's paint of its scene names the view's widget; the views' own paints
  // of the pen and renders to pictures name none.)
  if (widget) paintedByScene_ = true;
  painter->setRenderHint(QPainter::Antialiasing, true);
  if (from_ == to_) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour_);
    painter->drawEllipse(from_, width_ / 2, width_ / 2);
    return;
  }
  painter->setPen(QPen(colour_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->drawLine(from_, to_);
}

bool InkAheadItem::enabled() {
  static const bool on = qgetenv("SUITE_INK_AHEAD") != "0";
  return on;
}
