#pragma once
// The annotation overlay's window: frameless, translucent, kept above every other
// window, full screen, with one graphics view showing an overlay page. Its native id
// is the anchor of the toolbar's other windows (owner of the toolbar's page and of
// the writing board, parent of the slide-show buttons). It refuses to close.
//
// Input on the view becomes drawing input for DrawManager: the mouse's left button
// from its own events (a double-click as a press), the pen's tip from its tablet
// events, a finger (the first of a touch sequence) from touch. A stroke or an erase
// gesture is its pointer's to the end (PointerOwner); a touch's gives way to the pen
// coming down, withdrawn, and a touch while the pen is near is a palm that sends
// nothing.
// In pass-through (select mode, or no page set for the window in front) the window's
// input region is empty, so the mouse works the programs below, and the page
// background is clear.
//
// Without a compositing manager a translucent window's clear pixels show black, so
// the window shows only what it must: in pass-through just the ink (the programs
// below show and work around it); with a drawing tool a picture of the desktop taken
// when the tool was chosen, with the ink over it. In pass-through the window is cut
// to its ink with a compositor too (every pixel of it, faint edges included): when
// the compositor ends, the X server shows the window's clear pixels black at once,
// before the window can learn of it.
#include <QBrush>
#include <QGraphicsView>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "common/qt/pointer_owner.h"
#include "platform/x11/visible_shape.h"

namespace platform {
class CompositorWatch;
}
class QTabletEvent;
class QTouchEvent;

class DrawWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit DrawWindow(QWidget* parent = nullptr);
  ~DrawWindow() override;

  QGraphicsView* graphicsView() const { return view_; }
  // Whether mouse input is left to the programs below; called through
  // DrawManager::setMousePassThrough. Input let through ends what a pointer drew
  // (the manager ended its stroke).
  void setPassThrough(bool on);
  // The tool changed: the manager ended the stroke or erase under way, and its
  // pointer draws no more until it lifts.
  void letGoPointer() { owner_->letGo(); }
  bool passThrough() const { return passThrough_; }

  // Whether a compositing manager shows the window's translucency; follows the
  // compositor by itself.
  void setCompositing(bool on);
  bool compositing() const { return compositing_; }
  // The desktop picture shown under the ink while a tool is on without a compositor
  // (null otherwise).
  const QImage& frozenDesktop() const { return frozen_; }

  // Where the mouse input goes; DrawManager::onMouseInput unless replaced (tests).
  void setInputSink(std::function<void(const DrawInput&)> sink);

  static const QBrush& passThroughBrush();
  static const QBrush& drawBrush();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Fits the window to the screen; the screen's size may change.
  void coverScreen();
  // The page background for the pass-through state, once the view shows a page.
  void applyBrush();
  // What of the window shows, for the compositor and the pass-through state.
  void applyLook();
  void freezeDesktop();
  void updateInkShape();
  std::vector<platform::ShapeRect> inkRegion(int minAlpha) const;
  void setShape(bool whole, const std::vector<platform::ShapeRect>& rects = {});
  void send(int kind, const QPoint& viewportPos);

  // A pointer's press, motion and lift (viewport positions), for its owner only.
  using Pointer = PointerOwner::Pointer;
  bool press(Pointer pointer, const QPoint& at);  // whether it is the owner's
  void move(Pointer pointer, const QPoint& to);
  void lift(Pointer pointer, const QPoint& at);
  void penInput(QTabletEvent* event);
  void touchInput(QTouchEvent* event);

  QGraphicsView* view_ = nullptr;
  // Made once the view is (a stroke whose lift cannot come ends where its pointer last was).
  std::unique_ptr<PointerOwner> owner_;
  QPoint ownerAt_;     // where the owner last was
  int fingerId_ = -1;  // the touch point that draws in the sequence under way (-1: none)
  // Input passes through from creation until a drawing tool is chosen. Read by the
  // compositor watch's thread too.
  std::atomic<bool> passThrough_{true};
  bool compositing_ = false;
  QImage frozen_;
  QTimer freezeTimer_;
  QTimer shapeTimer_;
  // The shape last set: unchanged shapes are not sent again.
  bool shapeKnown_ = false;
  bool shapeWhole_ = false;
  std::vector<platform::ShapeRect> shapeRects_;
  std::function<void(const DrawInput&)> sink_;
  std::unique_ptr<platform::CompositorWatch> compositorWatch_;
};
