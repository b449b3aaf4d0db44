#include "apps/classbar/src/toolbar/draw/draw_view.h"

#include <QGraphicsPathItem>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_scene.h"

namespace {

// What a changed area of the scene covers in the view: its antialiased edge
// reaches past the whole pixels of its bounds.
QRect deviceArea(const QTransform& t, const QRectF& sceneArea) {
  return t.mapRect(sceneArea).toAlignedRect().adjusted(-2, -2, 2, 2);
}

bool ink(const QGraphicsItem* item) { return item->type() == QGraphicsPathItem::Type; }

}  // namespace

DrawView::DrawView(QWidget* parent) : QGraphicsView(parent) {}

bool DrawView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) exposed_ = static_cast<QPaintEvent*>(event)->region();
  return QGraphicsView::viewportEvent(event);
}

void DrawView::drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                         const QStyleOptionGraphicsItem options[]) {
  auto* page = qobject_cast<DrawScene*>(scene());
  if (!page || !pictureOn_ || painter->device() != viewport()) {
    QGraphicsView::drawItems(painter, numItems, items, options);
    return;
  }
  std::vector<int> rest;
  bool anyInk = false;
  for (int i = 0; i < numItems; ++i) {
    if (ink(items[i])) anyInk = true;
    else rest.push_back(i);
  }
  if (anyInk) {
    updatePicture(page);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    const qreal ratio = picture_.devicePixelRatio();
    for (const QRect& r : exposed_)
      painter->drawImage(QRectF(r), picture_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    painter->restore();
  }
  if (rest.empty()) return;
  // The rest above the ink, by stacking: the lookup of the whole view hands
  // items over in the order they joined the page.
  std::stable_sort(rest.begin(), rest.end(),
                   [&](int a, int b) { return items[a]->zValue() < items[b]->zValue(); });
  std::vector<QGraphicsItem*> restItems;
  std::vector<QStyleOptionGraphicsItem> restOptions;
  for (int i : rest) {
    restItems.push_back(items[i]);
    restOptions.push_back(options[i]);
  }
  QGraphicsView::drawItems(painter, static_cast<int>(rest.size()), restItems.data(), restOptions.data());
}

void DrawView::updatePicture(DrawScene* page) {
  const QTransform t = viewportTransform();
  const qreal ratio = viewport()->devicePixelRatioF();
  const QSize size = viewport()->size() * ratio;
  const DrawScene::InkChanges changes = page->takeInkChanges();
  if (changes.all || pictureSerial_ != page->serial() || t != pictureTransform_ || picture_.size() != size) {
    if (picture_.size() != size) {
      picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
      picture_.setDevicePixelRatio(ratio);
    }
    picture_.fill(Qt::transparent);
    pictureSerial_ = page->serial();
    pictureTransform_ = t;
    ++builds_;
    QPainter painter(&picture_);
    painter.setRenderHints(renderHints());
    paintInk(&painter, page->items(Qt::AscendingOrder));
    return;
  }
  if (changes.areas.empty() && changes.laid.empty()) return;
  QPainter painter(&picture_);
  painter.setRenderHints(renderHints());
  if (!changes.areas.empty()) {
    QRegion again;
    for (const QRectF& area : changes.areas) again += deviceArea(t, area);
    again &= QRect(QPoint(0, 0), viewport()->size());
    const QTransform back = t.inverted();
    for (const QRect& r : again) {
      painter.setClipping(false);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(r, Qt::transparent);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setClipRect(r);
      paintInk(&painter, page->items(back.mapRect(QRectF(r)), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder));
    }
    return;
  }
  QList<QGraphicsItem*> laid;
  for (QGraphicsPathItem* item : changes.laid) laid.append(item);
  paintInk(&painter, laid);
}

void DrawView::paintInk(QPainter* painter, const QList<QGraphicsItem*>& items) const {
  QStyleOptionGraphicsItem option;
  for (QGraphicsItem* item : items) {
    if (!ink(item) || !item->isVisible()) continue;
    painter->setTransform(item->sceneTransform() * pictureTransform_);
    painter->setOpacity(item->effectiveOpacity());
    option.exposedRect = item->boundingRect();
    item->paint(painter, &option, nullptr);
  }
}
