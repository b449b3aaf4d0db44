#pragma once
// Whether a compositing manager runs (the owner of _NET_WM_CM_S<screen>): without one,
// the transparent pixels of a translucent window show black.
#include <functional>
#include <memory>

namespace platform {

// False also without an X display.
bool compositing_manager_running();

// Follows the compositor coming and going: `changed` runs on the watch's own thread,
// as soon as the server tells of the selection's new owner (XFixes), with the new
// state. Stops when destroyed.
class CompositorWatch {
 public:
  explicit CompositorWatch(std::function<void(bool running)> changed);
  ~CompositorWatch();
  CompositorWatch(const CompositorWatch&) = delete;
  CompositorWatch& operator=(const CompositorWatch&) = delete;
  bool running() const;  // the state last seen

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
