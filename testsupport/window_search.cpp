#include "testsupport/window_search.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testsupport {
namespace {

xcb_atom_t atomOn(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// The requests for one window, sent together; a reply that does not come means the
// window is gone (xcb hands the error to nobody: the reply is null).
struct Asked {
  xcb_window_t window;
  xcb_query_tree_cookie_t tree;
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_property_cookie_t pid, netName, name;
};

std::string text(xcb_get_property_reply_t* r) {
  if (!r || r->type == XCB_ATOM_NONE) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<std::size_t>(xcb_get_property_value_length(r)));
}

std::vector<std::uint64_t> findOn(xcb_connection_t* c, const WindowQuery& query) {
  const xcb_atom_t wmPid = atomOn(c, "_NET_WM_PID"), netName = atomOn(c, "_NET_WM_NAME");
  std::vector<std::uint64_t> found;
  std::vector<xcb_window_t> level = {xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
  // One level of the tree at a time, its requests in flight together.
  while (!level.empty()) {
    std::vector<Asked> asked;
    asked.reserve(level.size());
    for (xcb_window_t w : level) {
      asked.push_back({w, xcb_query_tree(c, w), xcb_get_window_attributes(c, w),
                       xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1),
                       xcb_get_property(c, 0, w, netName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                       xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024)});
    }
    level.clear();
    for (const Asked& a : asked) {
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, a.tree, nullptr);
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, a.attributes, nullptr);
      xcb_get_property_reply_t* pid = xcb_get_property_reply(c, a.pid, nullptr);
      xcb_get_property_reply_t* netTitle = xcb_get_property_reply(c, a.netName, nullptr);
      xcb_get_property_reply_t* title = xcb_get_property_reply(c, a.name, nullptr);
      if (tree && attributes && pid && netTitle && title) {
        level.insert(level.end(), xcb_query_tree_children(tree),
                     xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        bool match = !query.viewable || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (query.pid > 0) {
          const std::string value = text(pid);
          std::uint32_t owner = 0;
          if (value.size() == sizeof owner) std::memcpy(&owner, value.data(), sizeof owner);
          match = match && owner == static_cast<std::uint32_t>(query.pid);
        }
        if (!query.title.empty()) {
          std::string name = text(netTitle);
          if (name.empty()) name = text(title);
          match = match && name == query.title;
        }
        if (match) found.push_back(a.window);
      }
      std::free(tree);
      std::free(attributes);
      std::free(pid);
      std::free(netTitle);
      std::free(title);
    }
  }
  return found;
}

}  // namespace

std::vector<std::uint64_t> findWindows(const WindowQuery& query) {
  std::vector<std::uint64_t> found;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(c)) found = findOn(c, query);
  xcb_disconnect(c);
  return found;
}

std::uint64_t waitForWindow(const WindowQuery& query, int timeoutMs) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::uint64_t window = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!xcb_connection_has_error(c)) {
    const std::vector<std::uint64_t> found = findOn(c, query);
    if (!found.empty()) {
      window = found.front();
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  xcb_disconnect(c);
  return window;
}

}  // namespace testsupport
