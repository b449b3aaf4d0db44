#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <cstring>

#include <xcb/xinput.h>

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

std::uint8_t xinput22(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
  if (!ext || !ext->present) return 0;
  xcb_input_xi_query_version_reply_t* version =
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
  const bool recent =
      version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2));
  std::free(version);
  return recent ? ext->major_opcode : 0;
}

bool selectXInput(xcb_connection_t* c, xcb_window_t window, std::uint16_t device, std::uint32_t bits) {
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{};
  mask.head.deviceid = device;
  mask.head.mask_len = 1;
  mask.bits = bits;
  xcb_generic_error_t* error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, window, 1, &mask.head));
  const bool selected = !error;
  std::free(error);
  return selected;
}

}  // namespace x11
}  // namespace platform
