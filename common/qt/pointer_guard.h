#pragma once
// The program's pointers as a person has them, for every window of the program at
// once (its drawing surfaces, its buttons, sliders and bars alike):
//
// - A hand on the glass acts nowhere while the pen writes. A touch sequence that
//   begins while the pen is near (its tip down, or heard within kPalmMs) is a palm:
//   none of its events reaches a window, up to its own end, so it neither draws, nor
//   presses, slides or drags anything. The pen is heard from this program's tablet
//   events (touching, hovering, its side buttons, its proximity) and, on X, from the
//   server's raw events of every tablet device, wherever on the screen the pen is
//   (platform/x11/pen_watch.h): the hand on this program's window may belong to a
//   teacher writing in another program's.
// - A tap on a control never takes another pointer's stroke. Qt makes a mouse event of
//   a pen's or a finger's event that no widget takes, and a widget window hands the
//   mouse one press at a time: the made-up press takes the real mouse's drag over,
//   and its release ends that drag for good. Here each pointer Qt makes mouse events
//   of (the pen, the first finger of a touch sequence) holds a control of its own
//   from its press to its release: its events go straight to that widget, as Qt would
//   hand them, and never through the window's press; the real mouse keeps the window
//   to itself. Hovering (no button held) and an open popup are left to Qt.
//   A window of Qt Quick's hands the mouse events of every pointer, the real mouse's
//   and those made of the pen or (in the window itself) of a finger, to whichever item
//   holds its mouse: there one pointer at a time works the window, from its press (a
//   finger: the start of its touch sequence) to its release, and another pointer's
//   events there are kept from the window meanwhile, up to that pointer's own release
//   when it pressed. Other windows of their own are left to Qt.
//
// Installed once per program (`install`, first thing after the application object);
// every `PointerOwner` installs it too.
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <memory>

#include "platform/clock.h"

class QMouseEvent;
class QSocketNotifier;
class QWidget;
class QWindow;
namespace platform {
class PenWatch;
}

class PointerGuard : public QObject {
 public:
  // A touch sequence that begins this soon after the pen was last heard is a palm.
  static constexpr int kPalmMs = 500;

  // The program's guard, installed on its application object at the first call;
  // later calls return the same one. On X it also hears the pen anywhere on the screen.
  static PointerGuard* install();

  // Whether the pen is near enough for a touch to be a palm: its tip down, or heard
  // within kPalmMs, in this program or anywhere on the screen.
  bool penNear();
  // The pen was heard in this program (a surface that takes its events itself).
  void heardPen() { penHeardMs_ = clock_->now_ms(); }

  // For tests: the watch of the pen on the screen (null: none) and the clock.
  void setPenWatch(std::unique_ptr<platform::PenWatch> watch);
  void setClock(const platform::Clock* clock) { clock_ = clock ? clock : &platform::system_monotonic_clock(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Pointer { None, Mouse, Pen, Finger };

  PointerGuard();
  ~PointerGuard() override;
  // A touch event at a window: whether it is a palm's, kept from the window.
  bool refuseTouch(QWindow* window, QEvent* event);
  // A mouse event Qt made of a pen's or a finger's, at a window: whether it went
  // straight to the control its pointer holds.
  bool route(QWindow* window, QMouseEvent* event);
  // A pointer's event at a window of Qt Quick's (a mouse event, or a finger's touch
  // event): whether it is kept from the window, another pointer holding it.
  bool keptFromQuick(QWindow* window, Pointer pointer, QEvent* event);
  static unsigned bit(Pointer pointer) { return 1u << static_cast<int>(pointer); }

  const platform::Clock* clock_;
  std::unique_ptr<platform::PenWatch> watch_;
  QSocketNotifier* watchNews_ = nullptr;
  int64_t penHeardMs_ = -1;   // this program's last tablet event (-1: never)
  bool penTipDown_ = false;   // as this program's tablet events last had it
  QSet<QWindow*> palms_;      // windows whose touch sequence under way is a palm
  Pointer source_ = Pointer::Pen;  // of the last tablet or touch event at a window
  QPointer<QWidget> heldByPen_, heldByFinger_;  // the control each made-up pointer holds
  // Each window of Qt Quick's that a pointer holds or keeps pressed (hidden ones go).
  struct QuickHold {
    Pointer holder = Pointer::None;
    unsigned kept = 0;  // (bits by Pointer) pressed while another held: kept to their release
  };
  QHash<QWindow*, QuickHold> quick_;
};
