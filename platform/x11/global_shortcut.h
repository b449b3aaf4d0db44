#pragma once
// A key chord that acts wherever the focus is (e.g. "Super+D" shows the desktop).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;
  // Starts listening for `chord` ("Super+D", "Ctrl+Alt+F5"; modifiers Super, Ctrl,
  // Alt, Shift). `activated` runs once per press of the chord (auto-repeat and the
  // release do nothing), on the shortcut's own thread. False when the chord cannot
  // be read or the key cannot be taken (the reason goes to the debug sink).
  virtual bool start(const std::string& chord, std::function<void()> activated) = 0;
  // Stops listening; no call of `activated` runs after it returns.
  virtual void stop() = 0;
};

// The X11 shortcut: a passive grab of the chord on the root window (also with NumLock
// and CapsLock on), on a connection and thread of its own.
std::unique_ptr<GlobalShortcut> make_x11_global_shortcut();

// Decides which key events of the chord's key act: a press acts once; the
// release/press pairs of auto-repeat (same server time) and presses while the key is
// held do not.
class ShortcutPressFilter {
 public:
  // True when this press should act.
  bool press(std::uint32_t time);
  void release(std::uint32_t time);

 private:
  bool down_ = false;
  bool released_ = false;
  std::uint32_t release_time_ = 0;
};

// A shortcut the test drives: press(), repeat() and release() feed the same press
// filter as the X11 shortcut and call `activated` on the calling thread.
class FakeGlobalShortcut : public GlobalShortcut {
 public:
  bool start(const std::string& chord, std::function<void()> activated) override;
  void stop() override;

  void press();    // the chord pressed
  void repeat();   // one auto-repeat while held: a release and a press at one time
  void release();  // the key let go

  // start() fails as a refused grab does.
  void setRefuseGrab(bool refuse);
  bool started() const;
  std::string chord() const;

 private:
  void deliver(bool act);

  mutable std::mutex mutex_;
  std::function<void()> activated_;
  std::string chord_;
  bool started_ = false;
  bool refuse_ = false;
  ShortcutPressFilter filter_;
  std::uint32_t time_ = 1;
};

// Reads a chord into X modifier bits and a keysym; false when it does not read.
bool parse_shortcut_chord(const std::string& chord, std::uint16_t* modifiers,
                          std::uint32_t* keysym);

}  // namespace platform
