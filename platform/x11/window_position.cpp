#include "platform/x11/window_position.h"

#include <cstdlib>

#include "platform/x11/x11_connection.h"

namespace platform {

bool window_root_position(std::uint64_t window_id, int* x, int* y) {
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  x11::Connection c;
  if (!c.ok()) return false;
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      c.get(), xcb_translate_coordinates(c.get(), static_cast<xcb_window_t>(window_id), c.root(), 0, 0),
      nullptr);
  if (!reply) return false;
  *x = reply->dst_x;
  *y = reply->dst_y;
  free(reply);
  return true;
}

}  // namespace platform
