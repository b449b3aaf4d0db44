#include "apps/classbar/src/toolbar/draw/draw_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include "platform/x11/input_shape.h"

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
  view_ = new QGraphicsView(central);
  view_->setObjectName("graphicsView");
  view_->setFrameStyle(0);
  view_->setStyleSheet("#graphicsView{border-width:0px;background:transparent;}");
  grid->addWidget(view_);
  setCentralWidget(central);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    view_->fitInView(QRectF(screen->availableGeometry()), Qt::IgnoreAspectRatio);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::IndirectPainting);
  view_->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  view_->centerOn(0, 0);
  view_->hide();

  // Input goes to the programs below from the start; the native window exists
  // from here on, so its input region can be emptied before it is shown.
  platform::set_input_pass_through(winId(), true);
}

DrawWindow::~DrawWindow() = default;

// The input region, not the window flags: changing flags would hide and re-create
// the native window.
void DrawWindow::setPassThrough(bool on) {
  passThrough_ = on;
  platform::set_input_pass_through(winId(), on);
}

void DrawWindow::closeEvent(QCloseEvent* event) { event->ignore(); }
