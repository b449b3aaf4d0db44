#include "apps/spotlight/skinwin/skin_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "logging/log_stream.h"
#include "platform/qt/keep_on_top.h"
#include "platform/qt/qt_message_target.h"
#include "platform/x11/window_ops.h"

namespace skinwin {

SkinWindow::SkinWindow()
    : manager_([this](const QRect& area) {
        if (area.isNull())
          update();
        else
          update(area);
      }) {
  target_ = std::make_unique<platform::QtMessageTarget>(
      this, [this](uint32_t msg, platform::WParam w, platform::LParam l) {
        return dispatch(msg, w, l);
      });
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

SkinWindow::~SkinWindow() {
  target_->close();
  for (auto& timer : timers_) delete timer.second;
}

platform::MessageTarget& SkinWindow::messageTarget() { return *target_; }

void SkinWindow::closeMessageTarget() { target_->close(); }

platform::LResult SkinWindow::SendMessage(uint32_t msg, platform::WParam wparam,
                                          platform::LParam lparam) {
  return target_->send(msg, wparam, lparam);
}

bool SkinWindow::Create(const CreateParams& params) {
  QString error;
  const QString folder = GetSkinFolder();
  const QString file = folder.isEmpty() ? GetSkinFile() : folder + QLatin1Char('/') + GetSkinFile();
  if (!manager_.loadSkinFile(file, &error)) {
    LOGS_ERROR << "SkinWindow::Create()----" << GetWindowClassName().toStdString() << ": "
               << error.toStdString() << std::endl;
    return false;
  }
  Qt::WindowFlags flags = Qt::FramelessWindowHint;
  switch (params.kind) {
    case WindowKind::Normal:
      flags |= Qt::Window;
      break;
    case WindowKind::Dialog:
      flags |= Qt::Dialog;
      break;
    case WindowKind::Tool:
      flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
      setAttribute(Qt::WA_ShowWithoutActivating);
      break;
  }
  if (params.topMost) flags |= Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
  if (params.parent) setParent(params.parent);
  setWindowFlags(flags);
  setWindowTitle(params.title);
  const QRect geometry =
      params.geometry.isEmpty() ? QRect(QPoint(0, 0), manager_.initialSize()) : params.geometry;
  setGeometry(geometry);
  winId();  // the native window exists from here on
  // Before the first map, with the flags already set: the native window stays the same.
  kept_ = params.topMost;
  topMost_ = params.topMost;
  if (kept_) platform::keep_on_top(windowHandle());
  applyClassName();
  OnCreate();
  return true;
}

void SkinWindow::applyClassName() {
  const QString name = GetWindowClassName();
  if (name.isEmpty() || !internalWinId()) return;
  if (platform::set_window_class(internalWinId(), name.toStdString())) return;
  // The server learns of a new window when Qt's connection is flushed, on the way back
  // to the event loop: try again shortly (for at most a second).
  if (classRetries_++ < 50) QTimer::singleShot(20, this, [this] { applyClassName(); });
}

bool SkinWindow::event(QEvent* event) {
  if (event->type() == QEvent::WinIdChange) {
    classRetries_ = 0;
    applyClassName();
  }
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
    dispatch(WM_NCACTIVATE, event->type() == QEvent::WindowActivate ? 1 : 0, 0);
  return QWidget::event(event);
}

void SkinWindow::setVisible(bool visible) {
  if (visible == isVisible()) {
    QWidget::setVisible(visible);
    return;
  }
  if (visible) {
    dispatch(WM_SHOWWINDOW, 1, 0);
    QWidget::setVisible(true);
    classRetries_ = 0;
    applyClassName();
    if (fullScreen_ && !kept_) platform::set_window_fullscreen(internalWinId(), true);
    if (topMost_ && !kept_) {
      // Asked again once the window manager has mapped the window.
      platform::set_window_above(internalWinId(), true);
      QTimer::singleShot(150, this, [this] {
        if (topMost_ && !kept_ && isVisible()) platform::set_window_above(internalWinId(), true);
      });
    }
  } else {
    QWidget::setVisible(false);
    dispatch(WM_SHOWWINDOW, 0, 0);
  }
}

void SkinWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first layout comes with the first paint, from the event loop: messages sent
  // before it (a program's start-up switches) are all handled by then.
  if (!initialised_) QTimer::singleShot(0, this, [this] { initialise(); });
}

void SkinWindow::initialise() {
  if (initialised_) return;
  initialised_ = true;
  manager_.layout(size());
  Notification init;
  init.type = QStringLiteral("windowinit");
  Notify(init);
}

void SkinWindow::ShowWindow(bool show, bool takeFocus) {
  if (!show) {
    hide();
    return;
  }
  setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
  this->show();
  if (takeFocus) activateWindow();
}

void SkinWindow::CenterWindow() {
  QRect area;
  if (QWidget* owner = parentWidget())
    area = owner->window()->geometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isEmpty()) return;
  move(area.center() - QPoint(width() / 2, height() / 2));
}

void SkinWindow::BringToFront() {
  raise();
  activateWindow();
  if (internalWinId()) platform::bring_window_to_front(internalWinId());
}

void SkinWindow::SetTopMost(bool on) {
  // Not through Qt's stays-on-top flag: changing it makes Qt recreate the native window
  // (a new id, without our class name).
  topMost_ = on;
  if (kept_) {
    if (on)
      platform::keep_on_top(windowHandle());
    else
      platform::release_from_top(windowHandle());
  } else if (internalWinId()) {
    platform::set_window_above(internalWinId(), on);
  }
}

void SkinWindow::SetFullScreen(bool on) {
  // Through the window manager, not Qt's window state: the window keeps the geometry
  // the program measured (which tests may set apart from the real screen). A window
  // the manager leaves alone covers the screen by its geometry alone.
  fullScreen_ = on;
  if (internalWinId() && !kept_) platform::set_window_fullscreen(internalWinId(), on);
}

void SkinWindow::SetTransientFor(QWidget* owner) {
  winId();
  if (!windowHandle()) return;
  windowHandle()->setTransientParent(owner ? owner->window()->windowHandle() : nullptr);
}

int SkinWindow::ShowModal() {
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  modalResult_ = 0;
  ShowWindow(true, true);
  QEventLoop loop;
  modalLoop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  return modalResult_;
}

void SkinWindow::Close(int result) {
  if (closing_) return;
  closing_ = true;
  target_->close();
  modalResult_ = result;
  for (auto& timer : timers_) timer.second->stop();
  if (modalLoop_) modalLoop_->exit(result);
  QWidget::close();
}

void SkinWindow::closeEvent(QCloseEvent* event) {
  // A close from outside (the window manager) ends the window as Close does.
  if (!closing_) {
    closing_ = true;
    target_->close();
    if (modalLoop_) modalLoop_->exit(0);
  }
  QWidget::closeEvent(event);
}

void SkinWindow::SetTimer(int id, int ms) {
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this, id] {
      if (!closing_) dispatch(WM_TIMER, static_cast<platform::WParam>(id), 0);
    });
  }
  timer->start(ms);
}

void SkinWindow::KillTimer(int id) {
  auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

bool SkinWindow::timerRunning(int id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

platform::LResult SkinWindow::dispatch(uint32_t msg, platform::WParam wparam,
                                       platform::LParam lparam) {
  bool handled = false;
  return HandleMessage(msg, wparam, lparam, handled);
}

platform::LResult SkinWindow::HandleMessage(uint32_t msg, platform::WParam wparam,
                                            platform::LParam lparam, bool& handled) {
  (void)lparam;
  if (msg == WM_TIMER) {
    OnTimer(static_cast<int>(wparam));
    handled = true;
  }
  return 0;
}

void SkinWindow::Notify(Notification& msg) {
  if (msg.type == QLatin1String("click")) OnClick(msg);
}

void SkinWindow::paintEvent(QPaintEvent* event) {
  initialise();
  manager_.layoutIfNeeded(size());
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::black);
  manager_.paint(painter, event->rect());
}

void SkinWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  manager_.needLayout();
}

Control* SkinWindow::buttonAt(const QPoint& point) const {
  manager_.root();
  Control* c = manager_.controlAt(point);
  while (c && c->kind() != ControlKind::Button) c = c->parent();
  return c;
}

void SkinWindow::setHotControl(Control* control) {
  if (hot_ == control) return;
  if (hot_) hot_->setHot(false);
  hot_ = control;
  if (hot_) hot_->setHot(true);
}

bool SkinWindow::takeHold(QMouseEvent* event) {
  if (holder_ >= 0 && holder_ != event->source()) {
    if (holderHeard_.elapsed() < kSilentMs) return false;
    release(holderAt_);  // its release was lost
  }
  holder_ = event->source();
  holderAt_ = event->pos();
  holderHeard_.start();
  return true;
}

bool SkinWindow::fromHolder(QMouseEvent* event) {
  if (holder_ < 0) return true;
  if (holder_ != event->source()) return false;
  holderAt_ = event->pos();
  holderHeard_.start();
  return true;
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !takeHold(event)) return;
  const QPoint p = event->pos();
  bool handled = false;
  HandleMessage(WM_LBUTTONDOWN, 1, makePointParam(p.x(), p.y()), handled);
  if (handled) return;
  manager_.layoutIfNeeded(size());
  Control* button = buttonAt(p);
  if (button && button->isEnabled()) {
    pressed_ = button;
    button->setPushed(true);
  }
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!fromHolder(event)) return;
  const QPoint p = event->pos();
  bool handled = false;
  HandleMessage(WM_MOUSEMOVE, (event->buttons() & Qt::LeftButton) ? 1 : 0,
                makePointParam(p.x(), p.y()), handled);
  if (handled) return;
  Control* button = buttonAt(p);
  setHotControl(button && button->isEnabled() ? button : nullptr);
  if (pressed_) pressed_->setPushed(button == pressed_);
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !fromHolder(event)) return;
  release(event->pos());
}

void SkinWindow::release(const QPoint& p) {
  holder_ = -1;
  bool handled = false;
  HandleMessage(WM_LBUTTONUP, 0, makePointParam(p.x(), p.y()), handled);
  Control* pressed = pressed_;
  pressed_ = nullptr;
  if (handled || !pressed) return;
  pressed->setPushed(false);
  if (buttonAt(p) == pressed && pressed->isVisible() && pressed->isEnabled()) {
    Notification click;
    click.type = QStringLiteral("click");
    click.sender = pressed;
    Notify(click);
  }
}

void SkinWindow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHotControl(nullptr);
}

}  // namespace skinwin
