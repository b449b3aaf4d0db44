#pragma once
// Whether the person at the display pressed a key or a pointer button since a
// moment: what tells a change the person made (a click on another window, a key)
// from one a program made by itself (a window that came up). Pointer motion does not
// count.
#include <memory>

namespace platform {

class UserPresses {
 public:
  virtual ~UserPresses() = default;
  // True once a key or a button was pressed anywhere on the display since the object
  // was made; every press the server took before this call counts.
  virtual bool pressedSince() = 0;
};

// The X11 watch: the raw key and button presses of XInput 2 on the root window,
// which every listener gets whichever window or grab takes the input, on a
// connection of its own. Null without an X display or XInput 2.2.
std::unique_ptr<UserPresses> watch_user_presses();

// A watch the test presses for.
class FakeUserPresses : public UserPresses {
 public:
  bool pressedSince() override { return pressed; }
  bool pressed = false;
};

}  // namespace platform
