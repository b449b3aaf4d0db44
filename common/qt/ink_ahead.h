#pragma once
// Ink shown ahead of the beautified outline. The ink engine returns the outline
// around a pen point only once the next point (or a hold) arrives, so the pen's
// newest segment would trail the pen by one input interval. This item shows that
// segment at once, from the last point the outline has reached to the newest pen
// point, in the pen's colour and width with round ends, and is replaced as the
// outline arrives. It is only shown: no page model, ink store, upload or undo step
// knows it, and it leaves the page when the stroke ends or anything else happens
// to the page.
#include <QColor>
#include <QGraphicsItem>
#include <QPointF>

class QGraphicsScene;

class InkAheadItem : public QGraphicsItem {
 public:
  enum { Type = UserType + 733 };

  InkAheadItem();
  int type() const override { return Type; }

  // Shows the segment from `from` to `to` (a dot when they are equal) on `scene`,
  // moving the item there when it is elsewhere; under `parent` when one is given
  // (a child joins a page full of items more cheaply than a top-level item).
  void showSegment(QGraphicsScene* scene, const QPointF& from, const QPointF& to, const QColor& colour,
                   qreal width, QGraphicsItem* parent = nullptr);
  // Takes the item off its page; the area it covered is repainted.
  void withdraw();
  // `item`, or a new item in its place (`item` withdrawn and deleted) once a
  // view's own paint of its scene has drawn it. The scene keeps the place where
  // that paint drew the item and asks for it to be painted again at every move
  // of the item, however far it has moved since, for as long as only the view's
  // paints of the pen (not the scene's) draw it: a pen's paint then also
  // covered a far-off spot. A new item has no such place. An item taken off its
  // page (withdrawn at a hold or at the end of a stroke) is renewed too: brought
  // back under its parent it was not painted until the next change beside it
  // (on the board, the next hold 50 ms later). Null gives a new item.
  static InkAheadItem* renewed(InkAheadItem* item);
  bool isShown() const { return scene() != nullptr; }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  // False when the environment sets SUITE_INK_AHEAD to "0": the strokes then show
  // only the engine's outline (for comparisons).
  static bool enabled();

 private:
  QPointF from_, to_;
  QColor colour_;
  qreal width_ = 1;
  bool paintedByScene_ = false;  // drawn by a view's paint of the scene
};
