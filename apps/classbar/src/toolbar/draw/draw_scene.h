#pragma once
// One page of the annotation overlay: a graphics scene of filled path items (the
// ink), the eraser marker and the page's undo stack (at most 30 steps).
//
// A stroke's items collect in the pending list until its release makes them one
// undo step. An erase gesture subtracts the swept eraser area from every item it
// touches and keeps each item's shape from before the gesture, so that the whole
// gesture is one step. Ink items belong to the page, also while an undo or a clear
// holds them out of it; an item out of the page that no step names any more is
// deleted.
//
// The eraser finds the items it may cut through the page's own index of their
// bounds, kept in step wherever an item comes into the page, leaves it or gets a
// new shape (the page's ink is never moved, only reshaped).
//
// The page also notes where its ink changes, for a view that keeps a picture of
// it: areas to paint again, or items laid on top of all the ink.
//
// GUI thread only.
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QSet>

#include <vector>

#include "common/qt/rect_index.h"

class InkAheadItem;
class QGraphicsPathItem;
class QUndoCommand;
class QUndoStack;

// The eraser's marker: the eraser image at the overlay's eraser size, above the
// ink, hidden (opacity 0) outside an erase gesture.
class DrawEraserItem : public QGraphicsPixmapItem {
 public:
  DrawEraserItem();
  // Reads the eraser size again and rescales the image.
  void reload();
  QRectF boundingRect() const override;
  int width() const { return width_; }
  int height() const { return height_; }

  static constexpr const char* kImage = ":/ui/qml/images/toolbar/eraser.png";

 private:
  int width_ = 0;
  int height_ = 0;
};

class DrawScene : public QGraphicsScene {
  Q_OBJECT
 public:
  static constexpr int kUndoLimit = 30;

  // What became of the ink since it was last taken.
  struct InkChanges {
    bool all = false;             // everything: the picture is made anew
    std::vector<QRectF> areas;    // scene areas whose ink is to be painted again
    // Items that joined the page, in their order, on top of all its ink (only
    // when `all` and `areas` are empty; else they lie within the areas).
    std::vector<QGraphicsPathItem*> laid;
  };

  // The page covers `rect` (the drawing window's size when it was made).
  explicit DrawScene(const QRectF& rect);
  ~DrawScene() override;

  // Adds one item of the stroke in progress; `last` ends the stroke.
  void addPathItem(QGraphicsPathItem* item, bool last);
  // Makes the pending items one undo step (nothing when there are none).
  void endStroke();
  // Takes the pending items out of the page without an undo step.
  void dropStroke();
  // One event of an erase gesture; `last` ends it.
  void eraseAt(const QPointF& point, bool last);
  // Ends the erase gesture in progress as one undo step (none when it cut nothing).
  void commitErase();
  // An erase gesture is in progress (from its first event to its end).
  bool erasing() const { return !eraserTrail_.isEmpty(); }
  // Takes every ink item out of the page: as one undo step, or for good with the
  // page's undo history.
  void clearItems(bool undoable);
  void undo();
  void redo();

  // Out of the page, and once out of the pending items.
  void removePathItem(QGraphicsPathItem* item);
  // Into the page and the pending items.
  void insertPathItem(QGraphicsPathItem* item);
  // Into the page only (the undo steps).
  void putBack(QGraphicsPathItem* item);
  // The items (in the page, on top of its ink, in their order) become children
  // of one item of the page: the scene walks all its top-level items at every
  // change of any of them, and a stroke has an item per pen sample.
  void gatherInk(const QList<QGraphicsPathItem*>& items);
  // An ink item, or an item gathering ink.
  static bool isInk(const QGraphicsItem* item);
  // The item's shape was set anew (an erase step undone or redone).
  void inkShapeChanged(QGraphicsPathItem* item);
  // The ink items of the page whose shape the area meets, through the index, or
  // with `exhaustive` by testing every item of the page.
  QList<QGraphicsPathItem*> inkMeeting(const QPainterPath& area, bool exhaustive = false) const;

  // The pen's newest segment shown ahead of the engine's outline on this page
  // (never an ink item of it); it leaves the page with the stroke's end, a clear,
  // an undo or a redo.
  InkAheadItem* inkAhead();
  void withdrawInkAhead();
  // The pen's newest segment when it is shown on this page, else null.
  InkAheadItem* shownInkAhead() const;

  void moveEraser(const QPointF& point, bool last);
  void reloadEraserItem();

  // The page's number, never given to another page of the process.
  quint64 serial() const { return serial_; }
  InkChanges takeInkChanges();

  QUndoStack* undoStack() const { return undoStack_; }
  DrawEraserItem* eraserItem() const { return eraser_; }
  const QList<QGraphicsPathItem*>& pendingItems() const { return pending_; }
  // The ink items now in the page.
  QList<QGraphicsPathItem*> inkItems() const;

 private:
  void adopt(QGraphicsPathItem* item);
  // Pushes the step, then deletes the items the stack let go of.
  void push(QUndoCommand* command);
  void releaseUnusedItems();
  void noteInk(const QRectF& area);
  void noteAllInk();

  QList<QGraphicsPathItem*> pending_;
  QList<QPointF> eraserTrail_;
  QUndoStack* undoStack_;
  QMap<QGraphicsPathItem*, QPainterPath> erasedShapes_;
  DrawEraserItem* eraser_;
  InkAheadItem* inkAhead_ = nullptr;
  QSet<QGraphicsPathItem*> owned_;  // every ink item of the page, in it or held out
  // The items gathering ink (emptied as their ink leaves; deleted with a clear
  // for good).
  std::vector<QGraphicsItem*> gatherers_;
  bool inkAbovePending_ = false;  // ink put back above the pending items
  RectIndex<QGraphicsPathItem> inkIndex_;  // the ink items in the page, by bounds
  const quint64 serial_;
  InkChanges inkChanges_;
};
