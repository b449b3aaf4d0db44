#include "platform/x11/window_ops.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace platform {

namespace {

bool valid_id(std::uint64_t window_id) { return window_id != 0 && window_id <= 0xffffffffu; }

bool is_mapped(x11::Connection& x, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* attrs =
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), w), nullptr);
  if (!attrs) return false;
  const bool mapped = attrs->map_state != XCB_MAP_STATE_UNMAPPED;
  free(attrs);
  return mapped;
}

}  // namespace

bool window_exists(std::uint64_t window_id) {
  if (!valid_id(window_id)) return false;
  x11::Connection x;
  return x.ok() && x.exists(static_cast<xcb_window_t>(window_id));
}

bool bring_window_to_front(std::uint64_t window_id) {
  if (!valid_id(window_id)) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  if (!x.exists(w)) return false;
  xcb_map_window(x.get(), w);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x.get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // Source 2: a request on the user's behalf, which managers honour without the
  // focus-stealing checks they apply to applications; the manager raises the window
  // it activates. No trip through the "above" layer: leaving it again puts the window
  // just under the focused one until the focus has moved (openbox does), so a watcher
  // of the window in front would see the old one come back for that moment, and a
  // top-most window would lose its layer.
  x.sendRootMessage(w, x.ewmh()->_NET_ACTIVE_WINDOW, 2, XCB_CURRENT_TIME, 0);
  x.sync();
  return true;
}

bool set_window_class(std::uint64_t window_id, const std::string& class_name,
                      const std::string& instance_name) {
  if (!valid_id(window_id) || class_name.empty()) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  if (!x.exists(w)) return false;
  // Two zero-terminated texts: instance, then class.
  std::string value = instance_name.empty() ? class_name : instance_name;
  value.push_back('\0');
  value += class_name;
  value.push_back('\0');
  xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  x.sync();
  return true;
}

namespace {

// Adds or removes one atom of _NET_WM_STATE: asked of the window manager for a mapped
// window, written into the property of one not mapped yet.
bool set_state_atom(std::uint64_t window_id, bool above,
                    xcb_atom_t xcb_ewmh_connection_t::*which) {
  if (!valid_id(window_id)) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  if (!x.exists(w)) return false;
  const xcb_atom_t state = x.ewmh()->_NET_WM_STATE;
  const xcb_atom_t above_atom = x.ewmh()->*which;
  if (is_mapped(x, w)) {
    x.sendRootMessage(w, state, above ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                      above_atom, 0, 2);
  } else {
    std::vector<std::uint32_t> atoms = x.cardinals(w, state);
    atoms.erase(std::remove(atoms.begin(), atoms.end(), above_atom), atoms.end());
    if (above) atoms.push_back(above_atom);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
  }
  x.sync();
  return true;
}

}  // namespace

bool set_window_above(std::uint64_t window_id, bool above) {
  return set_state_atom(window_id, above, &xcb_ewmh_connection_t::_NET_WM_STATE_ABOVE);
}

bool set_window_fullscreen(std::uint64_t window_id, bool fullscreen) {
  return set_state_atom(window_id, fullscreen, &xcb_ewmh_connection_t::_NET_WM_STATE_FULLSCREEN);
}

bool window_is_above(std::uint64_t window_id) {
  if (!valid_id(window_id)) return false;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  const std::vector<std::uint32_t> atoms = x.cardinals(w, x.ewmh()->_NET_WM_STATE);
  return std::find(atoms.begin(), atoms.end(), x.ewmh()->_NET_WM_STATE_ABOVE) != atoms.end();
}

}  // namespace platform
