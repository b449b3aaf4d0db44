#pragma once
// The overlay's view. It keeps a picture of the shown page's ink items, in the
// view's pixels, in step with the page through the page's notes of where its ink
// changed; its paints lay the picture under the items above the ink (the pen's
// newest segment, the eraser's marker), which are drawn as they are. A pen's
// sample is painted into the picture once, where the view would otherwise paint
// every piece under each area it paints again, and a paint on a full page costs
// what it costs on an empty one. Paints into anything but the viewport (a render
// of the view) draw every item.
#include <QGraphicsView>
#include <QImage>
#include <QRegion>
#include <QTransform>

class DrawScene;

class DrawView : public QGraphicsView {
 public:
  explicit DrawView(QWidget* parent = nullptr);

  // Off, every paint draws every item (for comparisons); the page's notes keep
  // gathering meanwhile.
  void setPictureOn(bool on) { pictureOn_ = on; }
  // Times the picture was made whole.
  int pictureBuilds() const { return builds_; }

 protected:
  bool viewportEvent(QEvent* event) override;
  void drawItems(QPainter* painter, int numItems, QGraphicsItem* items[],
                 const QStyleOptionGraphicsItem options[]) override;

 private:
  bool paintDirectly(const QRegion& region);
  void updatePicture(DrawScene* page);
  // The picture over `region` (view pixels), with the painter's world transform reset.
  void layPicture(QPainter* painter, const QRegion& region) const;
  // The ink among `items` (in stacking order), painted with the picture's transform.
  void paintInk(QPainter* painter, const QList<QGraphicsItem*>& items) const;

  QImage picture_;
  quint64 pictureSerial_ = 0;  // the page pictured; 0 for none
  QTransform pictureTransform_;
  QRegion exposed_;            // of the paint under way
  int builds_ = 0;
  bool pictureOn_ = true;
};
