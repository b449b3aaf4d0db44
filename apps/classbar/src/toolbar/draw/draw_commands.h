#pragma once
// The overlay page's undo steps. A step names the ink items it touches; it never
// deletes them: the page deletes an item once it is out of the page and no step
// on the stack names it any more.
#include <QList>
#include <QPainterPath>
#include <QUndoCommand>

class DrawScene;
class QGraphicsPathItem;

class DrawUndoCommand : public QUndoCommand {
 public:
  DrawUndoCommand(DrawScene* scene, QList<QGraphicsPathItem*> items)
      : scene_(scene), items_(std::move(items)) {}
  const QList<QGraphicsPathItem*>& items() const { return items_; }

 protected:
  // Every item into the page, or out of the page and the pending items.
  void putBackItems();
  void takeOutItems();

  DrawScene* scene_;
  QList<QGraphicsPathItem*> items_;
};

// One pen stroke: every item its samples produced.
class DrawItemCommand : public DrawUndoCommand {
 public:
  using DrawUndoCommand::DrawUndoCommand;
  void undo() override;
  void redo() override;
};

// One erase gesture: the items it cut with their shapes before the gesture. The
// shapes after it are recorded by the first undo; the redo run by the push
// changes nothing.
class EraseItemCommand : public DrawUndoCommand {
 public:
  EraseItemCommand(DrawScene* scene, QList<QGraphicsPathItem*> items,
                   QList<QPainterPath> shapesBefore);
  void undo() override;
  void redo() override;

 private:
  QList<QPainterPath> shapesBefore_;
  QList<QPainterPath> shapesAfter_;
};

// Clearing the page's ink (the eraser marker stays in the page).
class ClearItemCommand : public DrawUndoCommand {
 public:
  using DrawUndoCommand::DrawUndoCommand;
  void undo() override;
  void redo() override;
};
