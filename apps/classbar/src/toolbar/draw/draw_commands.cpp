#include "apps/classbar/src/toolbar/draw/draw_commands.h"

#include <QGraphicsPathItem>

#include "apps/classbar/src/toolbar/draw/draw_scene.h"

// The area of the items is painted again, not the whole page: a stroke's own step
// is pushed at every release.
void DrawUndoCommand::putBackItems() {
  QRectF area;
  for (QGraphicsPathItem* item : items_) {
    scene_->putBack(item);
    area |= item->sceneBoundingRect();
  }
  scene_->gatherInk(items_);
  if (!area.isNull()) scene_->update(area);
}

void DrawUndoCommand::takeOutItems() {
  QRectF area;
  for (QGraphicsPathItem* item : items_) {
    area |= item->sceneBoundingRect();
    scene_->removePathItem(item);
  }
  if (!area.isNull()) scene_->update(area);
}

void DrawItemCommand::undo() { takeOutItems(); }

void DrawItemCommand::redo() { putBackItems(); }

EraseItemCommand::EraseItemCommand(DrawScene* scene, QList<QGraphicsPathItem*> items,
                                   QList<QPainterPath> shapesBefore)
    : DrawUndoCommand(scene, std::move(items)), shapesBefore_(std::move(shapesBefore)) {}

void EraseItemCommand::undo() {
  shapesAfter_.clear();
  for (int i = 0; i < items_.size(); ++i) {
    shapesAfter_.append(items_[i]->path());
    items_[i]->setPath(shapesBefore_[i]);
    scene_->inkShapeChanged(items_[i]);
  }
}

void EraseItemCommand::redo() {
  if (shapesAfter_.isEmpty()) return;
  for (int i = 0; i < items_.size(); ++i) {
    items_[i]->setPath(shapesAfter_[i]);
    scene_->inkShapeChanged(items_[i]);
  }
}

void ClearItemCommand::undo() { putBackItems(); }

void ClearItemCommand::redo() { takeOutItems(); }
