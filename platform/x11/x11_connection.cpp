#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace x11 {

Connection::Connection() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  c_ = xcb_connect(display, &screen_number_);
  if (xcb_connection_has_error(c_)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  for (int i = 0; i < screen_number_ && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return;
  root_ = it.data->root;
  xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
  ewmh_ok_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
  ok_ = ewmh_ok_;
}

Connection::~Connection() {
  if (ewmh_ok_) xcb_ewmh_connection_wipe(&ewmh_);
  if (c_) xcb_disconnect(c_);
}

xcb_atom_t Connection::atom(const char* name) {
  auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  atoms_[name] = a;
  return a;
}

bool Connection::exists(xcb_window_t window) {
  if (!window) return false;
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
  const bool ok = r != nullptr;
  std::free(r);
  return ok;
}

std::vector<std::uint32_t> Connection::cardinals(xcb_window_t window, xcb_atom_t property) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
      nullptr);
  if (r && r->format == 32) {
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    values.assign(data, data + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return values;
}

void Connection::sendRootMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                                 std::uint32_t d1, std::uint32_t d2, std::uint32_t d3) {
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = type;
  ev.data.data32[0] = d0;
  ev.data.data32[1] = d1;
  ev.data.data32[2] = d2;
  ev.data.data32[3] = d3;
  xcb_send_event(c_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
}

void Connection::sync() {
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

}  // namespace x11
}  // namespace platform
