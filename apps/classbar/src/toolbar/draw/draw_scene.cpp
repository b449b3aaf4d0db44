#include "apps/classbar/src/toolbar/draw/draw_scene.h"

#include <QGraphicsPathItem>
#include <QPixmap>
#include <QUndoStack>

#include <algorithm>

#include "apps/classbar/src/toolbar/draw/draw_commands.h"
#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "common/qt/ink_ahead.h"

// ---- eraser marker ----

DrawEraserItem::DrawEraserItem() {
  reload();
  setFlag(QGraphicsItem::ItemSendsGeometryChanges);
  setZValue(100);
  setOpacity(0);
  update();
}

void DrawEraserItem::reload() {
  const QSizeF size = DrawManager::instance().eraserSize();
  prepareGeometryChange();
  width_ = static_cast<int>(size.width());
  height_ = static_cast<int>(size.height());
  QPixmap image(kImage);
  if (!image.isNull() && width_ > 0 && height_ > 0)
    image = image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  setPixmap(image);
}

QRectF DrawEraserItem::boundingRect() const { return QRectF(0, 0, width_, height_); }

// ---- page ----

namespace {

// Holds ink items as its children; draws nothing itself.
class InkGathering : public QGraphicsItem {
 public:
  enum { Type = UserType + 734 };
  InkGathering() { setFlag(ItemHasNoContents); }
  int type() const override { return Type; }
  QRectF boundingRect() const override { return QRectF(); }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

quint64 g_nextSerial = 1;
// More areas than this are taken as a change of everything.
constexpr std::size_t kMaxNotedAreas = 64;
}  // namespace

DrawScene::DrawScene(const QRectF& rect) : serial_(g_nextSerial++) {
  setSceneRect(rect);
  undoStack_ = new QUndoStack(this);
  undoStack_->setUndoLimit(kUndoLimit);
  eraser_ = new DrawEraserItem;
  addItem(eraser_);
}

DrawScene::~DrawScene() {
  delete inkAhead_;
  // Items in the page go with it; those held out of it by undo steps go here.
  for (QGraphicsPathItem* item : owned_)
    if (item->scene() != this) delete item;
}

QList<QGraphicsPathItem*> DrawScene::inkItems() const {
  QList<QGraphicsPathItem*> out;
  for (QGraphicsItem* item : items(Qt::AscendingOrder))
    if (auto* ink = qgraphicsitem_cast<QGraphicsPathItem*>(item)) out.append(ink);
  return out;
}

void DrawScene::adopt(QGraphicsPathItem* item) { owned_.insert(item); }

// An item joining the page lies on top of all its ink. (A stroke's own step puts
// its items back as it is pushed, where they already are.)
void DrawScene::putBack(QGraphicsPathItem* item) {
  if (item->scene() != this) {
    if (!pending_.isEmpty() && !pending_.contains(item)) inkAbovePending_ = true;
    addItem(item);
    if (inkChanges_.all || !inkChanges_.areas.empty()) noteInk(item->sceneBoundingRect());
    else inkChanges_.laid.push_back(item);
  }
  inkIndex_.update(item, item->sceneBoundingRect());
}

void DrawScene::inkShapeChanged(QGraphicsPathItem* item) {
  if (item->scene() != this) return;
  noteInk(inkIndex_.bounds(item) | item->sceneBoundingRect());
  inkIndex_.update(item, item->sceneBoundingRect());
}

// The area is also painted again by name: a view that paints the ink from its
// picture leaves the scene no note of where it painted an item.
void DrawScene::noteInk(const QRectF& area) {
  if (area.isNull()) return;
  update(area);
  if (inkChanges_.all) return;
  // Items laid since the last take now lie under an area painted again.
  for (QGraphicsPathItem* item : inkChanges_.laid) inkChanges_.areas.push_back(item->sceneBoundingRect());
  inkChanges_.laid.clear();
  inkChanges_.areas.push_back(area);
  if (inkChanges_.areas.size() > kMaxNotedAreas) noteAllInk();
}

void DrawScene::noteAllInk() {
  inkChanges_ = InkChanges();
  inkChanges_.all = true;
  update();
}

bool DrawScene::isInk(const QGraphicsItem* item) {
  return item->type() == QGraphicsPathItem::Type || item->type() == InkGathering::Type;
}

void DrawScene::gatherInk(const QList<QGraphicsPathItem*>& items) {
  // A stroke's pieces under ink put back while it was drawn stay where they are.
  if (inkAbovePending_ && std::any_of(items.begin(), items.end(), [this](QGraphicsPathItem* item) {
        return pending_.contains(item);
      })) {
    return;
  }
  QGraphicsItem* gathering = nullptr;
  for (QGraphicsPathItem* item : items) {
    if (item->scene() != this || item->parentItem()) continue;
    if (!gathering) {
      gathering = new InkGathering;
      addItem(gathering);
      gatherers_.push_back(gathering);
    }
    item->setParentItem(gathering);
  }
}

DrawScene::InkChanges DrawScene::takeInkChanges() {
  InkChanges taken = std::move(inkChanges_);
  inkChanges_ = InkChanges();
  return taken;
}

QList<QGraphicsPathItem*> DrawScene::inkMeeting(const QPainterPath& area, bool exhaustive) const {
  QList<QGraphicsPathItem*> hits;
  if (exhaustive) {
    for (QGraphicsItem* hit : items(area, Qt::IntersectsItemShape, Qt::DescendingOrder))
      if (auto* ink = qgraphicsitem_cast<QGraphicsPathItem*>(hit)) hits.append(ink);
    return hits;
  }
  for (QGraphicsPathItem* ink : inkIndex_.query(area.controlPointRect())) {
    if (ink->isVisible() && ink->collidesWithPath(ink->mapFromScene(area), Qt::IntersectsItemShape))
      hits.append(ink);
  }
  return hits;
}

void DrawScene::insertPathItem(QGraphicsPathItem* item) {
  adopt(item);
  pending_.append(item);
  putBack(item);
}

void DrawScene::removePathItem(QGraphicsPathItem* item) {
  pending_.removeOne(item);
  if (item->scene() == this) {
    noteInk(item->sceneBoundingRect());
    removeItem(item);
  }
  inkIndex_.remove(item);
  std::vector<QGraphicsPathItem*>& laid = inkChanges_.laid;
  laid.erase(std::remove(laid.begin(), laid.end(), item), laid.end());
}

void DrawScene::addPathItem(QGraphicsPathItem* item, bool last) {
  if (eraser_->scene() != this) addItem(eraser_);
  insertPathItem(item);
  if (last) endStroke();
}

InkAheadItem* DrawScene::inkAhead() {
  inkAhead_ = InkAheadItem::renewed(inkAhead_);
  return inkAhead_;
}

InkAheadItem* DrawScene::shownInkAhead() const {
  return inkAhead_ && inkAhead_->scene() == this ? inkAhead_ : nullptr;
}

void DrawScene::withdrawInkAhead() {
  if (inkAhead_) inkAhead_->withdraw();
}

void DrawScene::endStroke() {
  withdrawInkAhead();
  if (pending_.isEmpty()) return;
  push(new DrawItemCommand(this, pending_));
  pending_.clear();
  inkAbovePending_ = false;
}

void DrawScene::dropStroke() {
  withdrawInkAhead();
  const QList<QGraphicsPathItem*> stroke = pending_;
  for (QGraphicsPathItem* item : stroke) removePathItem(item);
  inkAbovePending_ = false;
  releaseUnusedItems();
}

// Items go free only with the steps the push deletes: those undone, or the oldest
// once the stack is full.
void DrawScene::push(QUndoCommand* command) {
  const bool deletesSteps =
      undoStack_->index() < undoStack_->count() || undoStack_->count() >= kUndoLimit;
  undoStack_->push(command);
  if (deletesSteps) releaseUnusedItems();
}

void DrawScene::releaseUnusedItems() {
  QSet<QGraphicsPathItem*> named;
  for (int i = 0; i < undoStack_->count(); ++i)
    for (QGraphicsPathItem* item : static_cast<const DrawUndoCommand*>(undoStack_->command(i))->items())
      named.insert(item);
  for (QGraphicsPathItem* item : pending_) named.insert(item);
  for (auto it = erasedShapes_.keyBegin(); it != erasedShapes_.keyEnd(); ++it) named.insert(*it);
  for (auto it = owned_.begin(); it != owned_.end();) {
    QGraphicsPathItem* item = *it;
    if (item->scene() != this && !named.contains(item)) {
      delete item;
      it = owned_.erase(it);
    } else {
      ++it;
    }
  }
}

void DrawScene::moveEraser(const QPointF& point, bool last) {
  if (eraserTrail_.isEmpty() && !last) eraser_->setOpacity(1);
  eraser_->setPos(point - QPointF(eraser_->width() / 2.0, eraser_->height() / 2.0));
  if (last) eraser_->setOpacity(0);
}

void DrawScene::eraseAt(const QPointF& point, bool last) {
  moveEraser(point, last);
  // United rather than added: the sweep and the rectangle overlap on diagonal
  // moves, and the area must have no hole there whatever their orientations.
  const QSizeF eraser = DrawManager::instance().eraserSize();
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.addRect(DrawManager::eraserRect(point, eraser));
  if (!eraserTrail_.isEmpty())
    area = area.united(DrawManager::strokeOutline(eraserTrail_.last(), point, eraser));
  for (QGraphicsPathItem* ink : inkMeeting(area)) {
    if (!erasedShapes_.contains(ink)) erasedShapes_.insert(ink, ink->path());
    // The whole item: the cut outline is laid out anew, also away from the cut.
    noteInk(ink->sceneBoundingRect());
    ink->setPath(ink->path().subtracted(area));
    inkIndex_.update(ink, ink->sceneBoundingRect());
  }
  if (last) commitErase();
  else eraserTrail_.append(point);
}

void DrawScene::commitErase() {
  eraserTrail_.clear();
  if (erasedShapes_.isEmpty()) return;
  auto* command = new EraseItemCommand(this, erasedShapes_.keys(), erasedShapes_.values());
  erasedShapes_.clear();
  push(command);
}

void DrawScene::clearItems(bool undoable) {
  withdrawInkAhead();
  const QList<QGraphicsPathItem*> ink = inkItems();
  noteAllInk();
  if (undoable) {
    if (!ink.isEmpty()) push(new ClearItemCommand(this, ink));
    pending_.clear();
    inkAbovePending_ = false;
  } else {
    for (QGraphicsPathItem* item : ink) removeItem(item);
    for (QGraphicsItem* gathering : gatherers_) delete gathering;  // (empty now)
    gatherers_.clear();
    inkIndex_.clear();  // (noteAllInk has asked for the whole page to be painted)
    pending_.clear();
    inkAbovePending_ = false;
    // The gesture in progress cut items that are gone now.
    erasedShapes_.clear();
    eraserTrail_.clear();
    undoStack_->clear();
    releaseUnusedItems();
  }
  if (eraser_->scene() != this) addItem(eraser_);
}

void DrawScene::undo() {
  withdrawInkAhead();
  undoStack_->undo();
}

void DrawScene::redo() {
  withdrawInkAhead();
  undoStack_->redo();
}

void DrawScene::reloadEraserItem() { eraser_->reload(); }
