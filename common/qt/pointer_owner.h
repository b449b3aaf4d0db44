#pragma once
// Which pointer a stroke, a wipe or a gesture under way belongs to, on a surface
// that inks: the mouse, the pen or a finger (a touch sequence). The surface takes each
// pointer from its own events (the pen from its tablet events, a finger from touch,
// the mouse from real mouse events) and asks here before it acts on one: while
// something is under way only its owner's motions and lift count; another pointer's
// press, motions and lift are dropped.
//
// The pen comes before a hand on the glass. A touch sequence that begins while the
// pen is near (PointerGuard::penNear: its tip down, or heard within kPalmMs, in this
// program or anywhere on the screen) is a palm: refused, it neither draws nor makes a
// gesture up to its own end (the program's PointerGuard keeps it from every window
// before it gets here; this surface refuses it too when it is driven alone). A touch
// never takes the pen's stroke, however long the pen has rested still. A pen that
// comes down while a touch sequence owns takes over at once: the touch's stroke is
// withdrawn (no trace of it is kept), and the rest of that sequence counts for
// nothing.
//
// A stroke whose lift cannot come anymore ends at its owner's last point as soon as
// the surface can know it:
// - the surface hidden, its window blocked by a modal dialog, or a popup of the
//   program's (a menu) taking the pointers (seen here);
// - the pen leaving the tablet's proximity while it owns (seen here);
// - what only the surface knows (its tool changed, input let through, a touch
//   cancelled): it calls endWithoutLift() or letGo().
// A lift lost any other way (another program's grab, say) leaves an owner that sends
// nothing: an owner silent for kSilentMs yields to another pointer's press, which ends
// its stroke at its last point and begins its own; but the pen's, to the mouse only
// (a pen held still on the glass sends nothing). No surface refuses the mouse for
// longer.
#include <QElapsedTimer>
#include <QObject>

#include <functional>

class PointerGuard;
class QWidget;

class PointerOwner : public QObject {
 public:
  enum class Pointer { None, Mouse, Pen, Finger };
  static constexpr int kSilentMs = 1000;

  // `surface`: the widget the pointers press on (its hiding or blocking is watched).
  // `endStroke`: ends what is under way at the owner's last point, as its lift would
  // (the owner is let go once it returns). `withdrawTouch`: takes back what a touch
  // sequence has under way, leaving no trace of it, as the pen comes down (without
  // it, the touch's stroke ends as at its lift). Kept by the surface's class as a
  // member, it is gone before the widget hides as it is destroyed: no stroke is ended
  // then.
  PointerOwner(QWidget* surface, std::function<void()> endStroke, std::function<void()> withdrawTouch = {});
  PointerOwner(const PointerOwner&) = delete;
  PointerOwner& operator=(const PointerOwner&) = delete;
  ~PointerOwner() override;

  // A press of `pointer` (for a finger, the start of its touch sequence); whether it
  // is the owner from now on (then the surface begins a stroke, or its own press comes
  // again: a second button, or a lift that never came, as the surface judges). A
  // silent owner's stroke ends first; a touch's is withdrawn for the pen.
  bool press(Pointer pointer);
  // Whether a motion or lift of `pointer` is the owner's (a sign of life).
  bool owns(Pointer pointer);
  // The owner lifted: nothing is under way.
  void lift() { owner_ = Pointer::None; }
  // Nothing is under way: the surface ended it itself.
  void letGo() { owner_ = Pointer::None; }
  // The owner's lift cannot come: its stroke ends at its last point.
  void endWithoutLift();
  Pointer owner() const { return owner_; }
  // Whether the pen is near enough for a touch to be a palm (PointerGuard::penNear).
  bool penNear() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The touch sequence that owns gives way to the pen.
  void withdrawTouch();

  QWidget* surface_;
  std::function<void()> endStroke_;
  std::function<void()> withdrawTouch_;
  Pointer owner_ = Pointer::None;
  QElapsedTimer lastHeard_;  // since the owner's last event
  PointerGuard* guard_;      // the program's, which hears the pen
};
