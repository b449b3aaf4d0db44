#include "platform/x11/window_ops.h"

#include "platform/x11/x11_connection.h"

namespace platform {

bool window_exists(std::uint64_t window_id) {
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  x11::Connection x;
  return x.ok() && x.exists(static_cast<xcb_window_t>(window_id));
}

bool bring_window_to_front(std::uint64_t window_id) {
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  if (!x.exists(w)) return false;
  xcb_map_window(x.get(), w);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x.get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // Source 2: a request on the user's behalf, which managers honour without the
  // focus-stealing checks they apply to applications.
  x.sendRootMessage(w, x.ewmh()->_NET_WM_STATE, XCB_EWMH_WM_STATE_ADD,
                    x.ewmh()->_NET_WM_STATE_ABOVE, 0, 2);
  x.sendRootMessage(w, x.ewmh()->_NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE,
                    x.ewmh()->_NET_WM_STATE_ABOVE, 0, 2);
  x.sendRootMessage(w, x.ewmh()->_NET_ACTIVE_WINDOW, 2, XCB_CURRENT_TIME, 0);
  x.sync();
  return true;
}

}  // namespace platform
