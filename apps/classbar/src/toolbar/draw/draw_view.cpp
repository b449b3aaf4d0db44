#include "apps/classbar/src/toolbar/draw/draw_view.h"

#include <QGraphicsPathItem>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "common/qt/ink_ahead.h"

namespace {

// What a changed area of the scene covers in the view: its antialiased edge
// reaches past the whole pixels of its bounds.
QRect deviceArea(const QTransform& t, const QRectF& sceneArea) {
  return t.mapRect(sceneArea).toAlignedRect().adjusted(-2, -2, 2, 2);
}

}  // namespace

DrawView::DrawView(QWidget* parent) : QGraphicsView(parent) {}

bool DrawView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) {
    exposed_ = static_cast<QPaintEvent*>(event)->region();
    if (paintDirectly(exposed_)) return true;
  }
  return QGraphicsView::viewportEvent(event);
}

// A part of the view is painted here, without the view's lookup of the items
// under it (one per pen sample on the page): the page's plain background, the
// picture and the pen's newest segment. A paint of the whole view goes through
// the scene, which keeps its books at such paints; so does any paint while the
// eraser's marker shows (the scene moves it by the places it painted it at).
bool DrawView::paintDirectly(const QRegion& region) {
  auto* page = qobject_cast<DrawScene*>(scene());
  if (!page || !pictureOn_ || (QRegion(viewport()->rect()) - region).isEmpty()) return false;
  const QBrush background = page->backgroundBrush();
  if (backgroundBrush().style() != Qt::NoBrush || foregroundBrush().style() != Qt::NoBrush ||
      page->foregroundBrush().style() != Qt::NoBrush ||
      (background.style() != Qt::NoBrush && background.style() != Qt::SolidPattern)) {
    return false;
  }
  const QGraphicsItem* marker = page->eraserItem();
  if (marker->scene() == page && marker->isVisible() && marker->opacity() > 0) return false;

  updatePicture(page);
  QPainter painter(viewport());
  painter.setRenderHints(renderHints());
  if (background.style() == Qt::SolidPattern)
    for (const QRect& r : region) painter.fillRect(r, background.color());
  layPicture(&painter, region);
  if (QGraphicsItem* ahead = page->shownInkAhead(); ahead && ahead->isVisible()) {
    painter.setTransform(ahead->sceneTransform() * viewportTransform());
    painter.setOpacity(ahead->effectiveOpacity());
    QStyleOptionGraphicsItem option;
    option.exposedRect = ahead->boundingRect();
    ahead->paint(&painter, &option, nullptr);
  }
  return true;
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
  // (The scene draws each item handed over with all its children.)
  for (int i = 0; i < numItems; ++i) {
    if (DrawScene::isInk(items[i]->topLevelItem())) anyInk = true;
    else rest.push_back(i);
  }
  if (anyInk) {
    updatePicture(page);
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    layPicture(painter, exposed_);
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

// Rectangle by rectangle: an area asked for can lie far from the rest.
void DrawView::layPicture(QPainter* painter, const QRegion& region) const {
  const qreal ratio = picture_.devicePixelRatio();
  for (const QRect& r : region)
    painter->drawImage(QRectF(r), picture_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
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
    if (item->type() != QGraphicsPathItem::Type || !item->isVisible()) continue;
    painter->setTransform(item->sceneTransform() * pictureTransform_);
    painter->setOpacity(item->effectiveOpacity());
    option.exposedRect = item->boundingRect();
    item->paint(painter, &option, nullptr);
  }
}
