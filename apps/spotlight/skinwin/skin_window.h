#pragma once
// The base of the skin windows: a top-level QWidget that paints a skin through its
// PaintManager and talks in window messages.
//
// A derived window names its class (the WM_CLASS class part other programs look it up
// by), its skin file and folder, and overrides what it needs: OnCreate (after the skin
// was loaded), Notify ("windowinit" at the first layout, "click" for buttons),
// OnClick, OnTimer, HandleMessage (chain to the base for what it leaves). Pointer input
// arrives as WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP with the point in lParam, of
// one pointer at a time: the one that pressed (the mouse, or the pen or a finger, whose
// mouse events Qt makes) holds the window up to its release, and another pointer's
// press, motions and release meanwhile are not the window's; a holder silent for
// kSilentMs yields to another's press, its release taken as come where it last was;
// WM_SHOWWINDOW comes with 1 before the window is mapped and with 0 after it was
// hidden. The window is a platform::MessageTarget for other threads (messageTarget()),
// closed when the window begins to close.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "apps/spotlight/skinwin/paint_manager.h"
#include "apps/spotlight/skinwin/window_messages.h"
#include "platform/msg/message_target.h"

class QEventLoop;
class QTimer;

namespace platform {
class QtMessageTarget;
}

namespace skinwin {

struct Notification {
  QString type;              // "windowinit", "click"
  Control* sender = nullptr;
  QString senderName() const { return sender ? sender->name() : QString(); }
};

enum class WindowKind {
  Normal,  // a managed top-level window
  Dialog,  // a dialog of its parent
  Tool,    // a small notice: no taskbar entry, never takes the focus
};

struct CreateParams {
  QString title;
  QWidget* parent = nullptr;  // owner (transient parent and lifetime)
  WindowKind kind = WindowKind::Normal;
  QRect geometry;             // empty: the skin's size at (0, 0)
  // Top-most: kept above every other window, also above another program's focused
  // full-screen window (platform::keep_on_top; the window manager leaves it alone).
  // SetTopMost then keeps it or lets it go; without, SetTopMost asks the window
  // manager for its "above" layer.
  bool topMost = false;
};

class SkinWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSilentMs = 1000;

  SkinWindow();
  ~SkinWindow() override;

  virtual QString GetWindowClassName() const = 0;
  virtual QString GetSkinFile() const = 0;
  virtual QString GetSkinFolder() const { return QString(); }

  // Loads the skin, creates the native window with its class name and calls OnCreate.
  // False (with the reason logged) when the skin cannot be loaded.
  bool Create(const CreateParams& params);

  PaintManager& paintManager() { return manager_; }
  Control* FindControl(const QString& name) const { return manager_.findControl(name); }
  platform::MessageTarget& messageTarget();
  // Ends the message target before the window itself ends (Close does it too): waiting
  // senders get 0, later sends return 0 at once.
  void closeMessageTarget();
  // Handles a message on this thread, as a send from it would.
  platform::LResult SendMessage(uint32_t msg, platform::WParam wparam = 0,
                                platform::LParam lparam = 0);

  void ShowWindow(bool show = true, bool takeFocus = true);
  void MoveTo(int x, int y) { move(x, y); }
  void ResizeTo(int width, int height) { resize(width, height); }
  void CenterWindow();
  // Raises and activates the window (it ends not top-most: set that afterwards).
  void BringToFront();
  void SetTopMost(bool on);
  void SetFullScreen(bool on);
  void SetTransientFor(QWidget* owner);

  // Runs a nested event loop until Close(result) (its result) or the end of the
  // program (0).
  int ShowModal();
  // Closes the window: the message target is closed first, a modal loop ends with
  // `result`; a window with Qt::WA_DeleteOnClose is deleted afterwards.
  void Close(int result = 1);
  bool isClosing() const { return closing_; }

  // Timers by id: setting one again restarts it. WM_TIMER with the id in wParam.
  void SetTimer(int id, int ms);
  void KillTimer(int id);
  bool timerRunning(int id) const;

  // What the window measures in its own coordinates.
  QSize clientSize() const { return size(); }

 protected:
  virtual void OnCreate() {}
  virtual void Notify(Notification& msg);
  virtual void OnClick(Notification& msg) { (void)msg; }
  virtual void OnTimer(int id) { (void)id; }
  virtual platform::LResult HandleMessage(uint32_t msg, platform::WParam wparam,
                                          platform::LParam lparam, bool& handled);

  void setVisible(bool visible) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  platform::LResult dispatch(uint32_t msg, platform::WParam wparam, platform::LParam lparam);
  void applyClassName();
  void initialise();  // "windowinit", once
  void setHotControl(Control* control);
  Control* buttonAt(const QPoint& point) const;
  // Whether the pointer of a press may hold the window (see the head).
  bool takeHold(QMouseEvent* event);
  // Whether a motion or a release is the holder's (or of a pointer while none holds).
  bool fromHolder(QMouseEvent* event);
  void release(const QPoint& point);

  PaintManager manager_;
  std::unique_ptr<platform::QtMessageTarget> target_;
  std::map<int, QTimer*> timers_;
  QPointer<QEventLoop> modalLoop_;
  int modalResult_ = 0;
  bool closing_ = false;
  bool initialised_ = false;  // "windowinit" sent
  bool topMost_ = false;
  bool kept_ = false;  // created top-most: left alone by the window manager
  bool fullScreen_ = false;
  int classRetries_ = 0;
  Control* hot_ = nullptr;
  Control* pressed_ = nullptr;
  int holder_ = -1;  // the Qt::MouseEventSource of the pointer holding the window (-1: none)
  QPoint holderAt_;
  QElapsedTimer holderHeard_;
};

}  // namespace skinwin
