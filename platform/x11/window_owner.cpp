#include "platform/x11/window_owner.h"

#include "platform/x11/x11_connection.h"

namespace platform {

bool set_window_owner(std::uint64_t window_id, std::uint64_t owner_id) {
  if (window_id == 0 || window_id > 0xffffffffu || owner_id == 0 || owner_id > 0xffffffffu)
    return false;
  x11::Connection x;
  const auto w = static_cast<xcb_window_t>(window_id);
  const auto owner = static_cast<xcb_window_t>(owner_id);
  if (!x.ok() || !x.exists(w) || !x.exists(owner)) return false;
  xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                      XCB_ATOM_WINDOW, 32, 1, &owner);
  x.sync();
  return true;
}

}  // namespace platform
