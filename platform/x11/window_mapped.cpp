#include "platform/x11/window_mapped.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

// Asks for every window's attributes at once, then reads the answers.
bool any_viewable(x11::Connection& x, const std::vector<std::uint64_t>& ids) {
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  cookies.reserve(ids.size());
  for (std::uint64_t id : ids)
    cookies.push_back(xcb_get_window_attributes(x.get(), static_cast<xcb_window_t>(id)));
  bool viewable = false;
  for (auto cookie : cookies) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(x.get(), cookie, nullptr);
    if (reply && reply->map_state == XCB_MAP_STATE_VIEWABLE) viewable = true;
    std::free(reply);
  }
  return viewable;
}

}  // namespace

bool wait_until_unmapped(const std::vector<std::uint64_t>& window_ids, int timeout_ms) {
  std::vector<std::uint64_t> ids;
  for (std::uint64_t id : window_ids)
    if (id != 0 && id <= 0xffffffffu) ids.push_back(id);
  if (ids.empty()) return true;
  x11::Connection x;
  if (!x.ok()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (!any_viewable(x, ids)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace platform
