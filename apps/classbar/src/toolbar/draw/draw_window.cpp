#include "apps/classbar/src/toolbar/draw/draw_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWindow>

#include "apps/classbar/src/toolbar/draw/draw_view.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "platform/qt/display_info.h"
#include "platform/qt/keep_on_top.h"
#include "platform/qt/screen_grabber.h"
#include "platform/qt/shown_region.h"
#include "platform/x11/compositor.h"
#include "platform/x11/input_shape.h"

namespace {

// Without a compositor, ink pixels at least this opaque show; fainter edge pixels
// would show as a dark fringe (their colour is not blended with what lies below).
constexpr int kShownAlpha = 128;
// Time the programs below get to repaint what the window uncovered before the
// desktop is captured.
constexpr int kRepaintMs = 150;

}  // namespace

DrawWindow::DrawWindow(QWidget* parent) : QMainWindow(parent) {
  // The overlay never takes the keyboard from the program the teacher works in.
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setWindowState(Qt::WindowFullScreen);
  setObjectName("MainWindow");
  setWindowTitle("DrawWindow");

  auto* central = new QWidget(this);
  central->setObjectName("centralwidget");
  central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* grid = new QGridLayout(central);
  grid->setObjectName("gridLayout");
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  view_ = new DrawView(central);
  view_->setObjectName("graphicsView");
  view_->setFrameStyle(0);
  view_->setStyleSheet("#graphicsView{border-width:0px;background:transparent;}");
  grid->addWidget(view_);
  setCentralWidget(central);

  platform::DisplayInfo* display = platform::DisplayInfo::instance();
  view_->fitInView(QRectF(display->availableGeometry()), Qt::IgnoreAspectRatio);
  view_->viewport()->installEventFilter(this);
  owner_ = std::make_unique<PointerOwner>(
      view_, [this] { send(DrawInput::kRelease, ownerAt_); },
      [this] {
        fingerId_ = -1;  // the rest of its sequence counts for nothing
        send(DrawInput::kWithdraw, ownerAt_);
      });
  // Fingers are taken from their touch events, not from the mouse events Qt makes of them.
  view_->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  // A page larger than the window (a larger screen's, or one made before the window
  // had its size) never puts a scroll bar above the programs below.
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::IndirectPainting);
  view_->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  view_->centerOn(0, 0);
  view_->hide();

  sink_ = [](const DrawInput& input) { DrawManager::instance().onMouseInput(input); };
  freezeTimer_.setSingleShot(true);
  freezeTimer_.setInterval(kRepaintMs);
  connect(&freezeTimer_, &QTimer::timeout, this, &DrawWindow::freezeDesktop);
  shapeTimer_.setSingleShot(true);
  shapeTimer_.setInterval(30);
  connect(&shapeTimer_, &QTimer::timeout, this, &DrawWindow::updateInkShape);

  // The window is left to no window manager (it would stack a focused full-screen
  // program above it), so it covers the screen by itself and follows its changes.
  coverScreen();
  connect(display, &platform::DisplayInfo::changed, this, [this] {
    coverScreen();
    WndController::instance().onDisplayChanged();
  });

  // The native window exists from here on: keep it on top and let input through
  // before it is first shown.
  winId();
  platform::keep_on_top(windowHandle());
  platform::set_input_pass_through(winId(), true);
  // When the compositor ends, the server shows the clear pixels of a drawing tool's
  // page black over the whole screen at once: the window goes out of sight from the
  // watch's own thread, without waiting for the GUI thread, which may be busy (the
  // desktop's picture follows from there). In pass-through it shows its ink only
  // already.
  compositorWatch_ = std::make_unique<platform::CompositorWatch>([this, id = winId()](bool running) {
    if (!running && !passThrough_) platform::set_visible_region(id, {});
    QMetaObject::invokeMethod(this, [this, running] {
      shapeKnown_ = false;  // the watch's thread may have set it meanwhile
      setCompositing(running);
    }, Qt::QueuedConnection);
  });
  compositing_ = compositorWatch_->running();
  applyLook();
}

// The watch goes first: its thread may still be queuing a call to this window.
DrawWindow::~DrawWindow() { compositorWatch_.reset(); }

const QBrush& DrawWindow::passThroughBrush() {
  static const QBrush brush(Qt::transparent);
  return brush;
}

// Alpha 1 of 255: invisible, yet the window takes the mouse there.
const QBrush& DrawWindow::drawBrush() {
  static const QBrush brush(QColor(127, 127, 127, 1));
  return brush;
}

void DrawWindow::setInputSink(std::function<void(const DrawInput&)> sink) { sink_ = std::move(sink); }

void DrawWindow::coverScreen() {
  const QRect screen = platform::DisplayInfo::instance()->geometry();
  if (geometry() == screen) return;
  setGeometry(screen);
  applyLook();  // a desktop picture of the old size is of no use
}

// The input region, not the window flags: changing flags would hide and re-create
// the native window.
//
// A tool's window shows whole (with a compositor) before it takes input, and input
// passes through before the window is cut to its ink: a press right after the change
// meets a window whose shape already matches its input, never a cut window that
// would hand the press to the window below.
void DrawWindow::setPassThrough(bool on) {
  if (on) owner_->letGo();
  const bool changed = on != passThrough_;
  passThrough_ = on;
  if (on) platform::set_input_pass_through(winId(), true);
  applyBrush();
  if (changed) applyLook();
  if (!on) platform::set_input_pass_through(winId(), false);
}

void DrawWindow::applyBrush() {
  QGraphicsScene* page = view_->scene();
  if (!page) return;
  if (view_->isHidden()) view_->show();
  page->setBackgroundBrush(passThrough_ ? passThroughBrush() : drawBrush());
}

void DrawWindow::setCompositing(bool on) {
  if (on == compositing_) return;
  compositing_ = on;
  applyLook();
}

void DrawWindow::applyLook() {
  freezeTimer_.stop();
  shapeTimer_.stop();
  const bool hadPicture = !frozen_.isNull();
  frozen_ = QImage();
  if (passThrough_) {
    updateInkShape();
  } else if (compositing_) {
    setShape(true);
  } else {
    // Out of sight while the picture is taken; the programs below repaint first.
    setShape(false);
    freezeTimer_.start();
  }
  if (hadPicture) repaint();
}

void DrawWindow::freezeDesktop() {
  if (compositing_ || passThrough_) return;
  frozen_ = platform::ScreenGrabber::instance()->grab();
  repaint();  // the picture is in place before the window shows again
  setShape(true);
}

// A compositor blends the ink's faint edge pixels with what lies below: all of them
// show. Without one only those opaque enough to pass for the ink do.
void DrawWindow::updateInkShape() {
  if (!passThrough_) return;
  setShape(false, inkRegion(compositing_ ? 1 : kShownAlpha));
}

// The pixels of the page as the view shows it with at least `minAlpha`.
std::vector<platform::ShapeRect> DrawWindow::inkRegion(int minAlpha) const {
  if (view_->isHidden() || !view_->scene()) return {};
  QWidget* viewport = view_->viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    view_->render(&painter, QRectF(image.rect()), viewport->rect(), Qt::IgnoreAspectRatio);
  }
  return platform::shown_region(image, minAlpha, viewport->mapTo(this, QPoint(0, 0)));
}

void DrawWindow::setShape(bool whole, const std::vector<platform::ShapeRect>& rects) {
  if (shapeKnown_ && whole == shapeWhole_ && (whole || rects == shapeRects_)) return;
  shapeKnown_ = true;
  shapeWhole_ = whole;
  shapeRects_ = whole ? std::vector<platform::ShapeRect>() : rects;
  if (whole) platform::set_whole_window_visible(winId());
  else platform::set_visible_region(winId(), rects);
}

void DrawWindow::send(int kind, const QPoint& viewportPos) {
  if (sink_) sink_(DrawInput{kind, view_->mapToScene(viewportPos)});
}

bool DrawWindow::press(Pointer pointer, const QPoint& at) {
  // Down already: its lift never came.
  if (owner_->owner() == pointer) owner_->endWithoutLift();
  if (!owner_->press(pointer)) return false;
  ownerAt_ = at;
  send(DrawInput::kPress, at);
  return true;
}

void DrawWindow::move(Pointer pointer, const QPoint& to) {
  if (!owner_->owns(pointer)) return;
  ownerAt_ = to;
  send(DrawInput::kMove, to);
}

// A lift with nothing under way reaches the manager too (it ends nothing there).
void DrawWindow::lift(Pointer pointer, const QPoint& at) {
  if (owner_->owner() != Pointer::None && !owner_->owns(pointer)) return;
  owner_->lift();
  ownerAt_ = at;
  send(DrawInput::kRelease, at);
}

// Taken here, so that Qt makes no mouse event of it.
void DrawWindow::penInput(QTabletEvent* event) {
  event->accept();
  switch (event->type()) {
    case QEvent::TabletPress:
      if (event->button() == Qt::LeftButton) press(Pointer::Pen, event->pos());
      break;
    case QEvent::TabletRelease:
      if (event->button() == Qt::LeftButton) lift(Pointer::Pen, event->pos());
      break;
    default:
      // A pen that hovers went up where the window did not see it.
      if (!(event->buttons() & Qt::LeftButton) && owner_->owner() == Pointer::Pen) owner_->endWithoutLift();
      else move(Pointer::Pen, event->pos());
      break;
  }
}

// The sequence's first finger draws; the others are not followed. A sequence the
// owner refused (a palm, or a finger while another pointer draws) sends nothing up to
// its end. Taken here, so that Qt makes no mouse event of it.
void DrawWindow::touchInput(QTouchEvent* event) {
  event->accept();
  const QList<QTouchEvent::TouchPoint>& points = event->touchPoints();
  if (event->type() == QEvent::TouchBegin) {
    // A new sequence while the last one's finger still draws: that one's end never came.
    if (owner_->owner() == Pointer::Finger) owner_->endWithoutLift();
    fingerId_ = -1;
    for (const QTouchEvent::TouchPoint& p : points) {
      if (p.state() != Qt::TouchPointPressed) continue;
      if (press(Pointer::Finger, p.pos().toPoint())) fingerId_ = p.id();
      break;
    }
    return;
  }
  if (event->type() == QEvent::TouchCancel) {
    if (owner_->owns(Pointer::Finger)) owner_->endWithoutLift();
    return;
  }
  if (fingerId_ == -1) return;
  for (const QTouchEvent::TouchPoint& p : points) {
    if (p.id() != fingerId_) continue;
    if (p.state() == Qt::TouchPointReleased) lift(Pointer::Finger, p.pos().toPoint());
    else if (p.state() == Qt::TouchPointMoved) move(Pointer::Finger, p.pos().toPoint());
    return;
  }
  // The sequence ended without the finger's own release.
  if (event->type() == QEvent::TouchEnd) lift(Pointer::Finger, ownerAt_);
}

// Watches the view's viewport: it consumes the pen's and the fingers' events, never
// the mouse's.
bool DrawWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Paint && passThrough_)
    shapeTimer_.start();  // the ink may have changed: show what is there now
  if (passThrough_) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    // A second press soon after a first one beside it comes as a double-click
    // alone: it starts a stroke or an erase gesture as any press does. Only the
    // mouse's own events count: Qt makes others of a pen or a finger elsewhere.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->source() == Qt::MouseEventNotSynthesized && e->button() == Qt::LeftButton)
        press(Pointer::Mouse, e->pos());
      break;
    }
    case QEvent::MouseButtonRelease: {
      // Any button ends the mouse's stroke or erase gesture.
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->source() == Qt::MouseEventNotSynthesized) lift(Pointer::Mouse, e->pos());
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->source() == Qt::MouseEventNotSynthesized) move(Pointer::Mouse, e->pos());
      break;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      penInput(static_cast<QTabletEvent*>(event));
      return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      touchInput(static_cast<QTouchEvent*>(event));
      return true;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void DrawWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void DrawWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (frozen_.isNull()) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(-geometry().topLeft(), frozen_);
}
