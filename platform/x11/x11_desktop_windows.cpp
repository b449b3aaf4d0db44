#include "platform/x11/x11_desktop_windows.h"

#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/x11/x11_connection.h"

namespace platform {
namespace {

constexpr std::uint32_t kIconicState = 3;  // ICCCM WM_STATE

// What one window's properties say, read in one pipelined round.
struct WindowFacts {
  xcb_window_t id = 0;
  bool readable = false;
  bool viewable = false;
  bool overrideRedirect = false;
  bool hasWmState = false;
  bool iconic = false;
  bool hidden = false;
  bool dock = false;
  bool normalType = true;  // no type, or _NET_WM_WINDOW_TYPE_NORMAL / _DIALOG
  bool hasClass = false;
  std::uint32_t pid = 0;
  std::string className;
  std::string title;
};

class X11DesktopWindows : public DesktopWindows {
 public:
  X11DesktopWindows() = default;
  bool ok() const { return x_.ok(); }

  std::vector<DesktopWindow> topLevelWindows() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<DesktopWindow> out;
    std::vector<xcb_window_t> windows = keptTopFirst();
    const std::vector<xcb_window_t> clients = clientsTopFirst();
    windows.insert(windows.end(), clients.begin(), clients.end());
    for (const WindowFacts& f : read(windows)) {
      if (!f.readable || f.dock) continue;
      DesktopWindow w;
      w.id = f.id;
      w.className = f.className;
      w.title = f.title;
      w.visible = f.viewable && !f.hidden;
      w.minimised = f.iconic || f.hidden;
      w.ownProcess = f.pid != 0 && f.pid == static_cast<std::uint32_t>(getpid());
      out.push_back(std::move(w));
    }
    return out;
  }

  WindowId activeWindow() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windowManagerRunning()) {
      xcb_window_t active = 0;
      if (xcb_ewmh_get_active_window_reply(x_.ewmh(),
                                           xcb_ewmh_get_active_window(x_.ewmh(), 0), &active,
                                           nullptr))
        return active;
      return 0;
    }
    // Without a manager: the top-level window that holds the input focus.
    xcb_get_input_focus_reply_t* r =
        xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr);
    xcb_window_t w = r ? r->focus : 0;
    std::free(r);
    if (w == XCB_NONE || w == XCB_INPUT_FOCUS_POINTER_ROOT || w == x_.root()) return 0;
    for (;;) {
      xcb_query_tree_reply_t* t =
          xcb_query_tree_reply(x_.get(), xcb_query_tree(x_.get(), w), nullptr);
      if (!t) return 0;
      const xcb_window_t parent = t->parent;
      std::free(t);
      if (parent == x_.root() || parent == XCB_NONE) return w;
      w = parent;
    }
  }

  bool exists(WindowId id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return id <= 0xffffffffu && x_.exists(static_cast<xcb_window_t>(id));
  }

  bool restoreAndActivate(WindowId id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id > 0xffffffffu) return false;
    const auto w = static_cast<xcb_window_t>(id);
    if (!x_.exists(w)) return false;
    xcb_map_window(x_.get(), w);  // an iconic window goes back to the normal state
    x_.sendRootMessage(w, x_.ewmh()->_NET_ACTIVE_WINDOW, 2, XCB_CURRENT_TIME, 0);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x_.get(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    x_.sync();
    return true;
  }

  void minimiseOthers() override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto self = static_cast<std::uint32_t>(getpid());
    const xcb_atom_t change = x_.atom("WM_CHANGE_STATE");
    for (const WindowFacts& f : read(clientsTopFirst())) {
      if (!f.readable || f.dock || !f.normalType || f.iconic) continue;
      if (f.pid == self) continue;
      x_.sendRootMessage(f.id, change, kIconicState);
    }
    x_.sync();
  }

  bool showDocks(bool show) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<xcb_window_t> docks;
    for (const WindowFacts& f : read(allTopLevel()))
      if (f.readable && f.dock) docks.insert(f.id);
    for (xcb_window_t w : hidden_docks_) docks.insert(w);
    if (docks.empty()) return false;
    for (xcb_window_t w : docks) {
      if (show) {
        xcb_map_window(x_.get(), w);
      } else {
        xcb_unmap_window(x_.get(), w);
        hidden_docks_.insert(w);
      }
    }
    if (show) hidden_docks_.clear();
    x_.sync();
    // A hidden dock counts as hidden once the manager has let it go (it is a child
    // of the root again): a map request in between would be lost in its withdrawal.
    if (!show) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      for (xcb_window_t w : docks)
        while (std::chrono::steady_clock::now() < deadline && !withdrawn(w))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  bool windowManagerRunning() {
    xcb_window_t check = 0;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            x_.ewmh(), xcb_ewmh_get_supporting_wm_check(x_.ewmh(), x_.root()), &check,
            nullptr))
      return false;
    return x_.exists(check);
  }

  // Unmanaged: a child of the root without WM_STATE (or gone).
  bool withdrawn(xcb_window_t w) {
    xcb_query_tree_reply_t* r =
        xcb_query_tree_reply(x_.get(), xcb_query_tree(x_.get(), w), nullptr);
    const bool atRoot = !r || r->parent == x_.root();
    std::free(r);
    return atRoot && x_.cardinals(w, x_.atom("WM_STATE")).empty();
  }

  std::vector<xcb_window_t> queryTree(xcb_window_t w) {
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* r =
        xcb_query_tree_reply(x_.get(), xcb_query_tree(x_.get(), w), nullptr);
    if (r) {
      const xcb_window_t* c = xcb_query_tree_children(r);
      children.assign(c, c + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return children;  // bottom to top
  }

  // The managed client windows, topmost first.
  std::vector<xcb_window_t> clientsTopFirst() {
    if (windowManagerRunning()) {
      xcb_ewmh_get_windows_reply_t list;
      if (xcb_ewmh_get_client_list_stacking_reply(
              x_.ewmh(), xcb_ewmh_get_client_list_stacking(x_.ewmh(), 0), &list, nullptr)) {
        std::vector<xcb_window_t> out(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
        std::reverse(out.begin(), out.end());
        return out;
      }
    }
    // No manager (or one without EWMH): the root's children, top last; a client
    // carries WM_STATE, possibly inside a frame; an unmanaged top-level window
    // counts when it names itself.
    std::vector<xcb_window_t> tops = allTopLevel();
    std::reverse(tops.begin(), tops.end());
    return tops;
  }

  // The windows the suite's programs keep on top (keep_on_top.h), topmost first: they
  // lie above every other, and the manager's list leaves them out.
  std::vector<xcb_window_t> keptTopFirst() {
    const xcb_atom_t mark = x_.atom(x11::kKeptOnTopProperty);
    std::vector<xcb_window_t> tops = queryTree(x_.root());
    std::reverse(tops.begin(), tops.end());
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(tops.size());
    for (xcb_window_t w : tops) cookies.push_back(xcb_get_property(x_.get(), 0, w, mark, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<xcb_window_t> kept;
    for (std::size_t i = 0; i < tops.size(); ++i) {
      xcb_get_property_reply_t* r = xcb_get_property_reply(x_.get(), cookies[i], nullptr);
      if (r && r->type == XCB_ATOM_CARDINAL) kept.push_back(tops[i]);
      std::free(r);
    }
    return kept;
  }

  // Children of the root that are client windows (bottom to top), frames replaced
  // by the client inside them.
  std::vector<xcb_window_t> allTopLevel() {
    const std::vector<xcb_window_t> children = queryTree(x_.root());
    std::vector<WindowFacts> facts = read(children);
    std::vector<xcb_window_t> out;
    for (const WindowFacts& f : facts) {
      if (!f.readable) continue;
      if (f.hasWmState || (!f.overrideRedirect && (f.hasClass || !f.title.empty()))) {
        out.push_back(f.id);
        continue;
      }
      for (const WindowFacts& inner : read(queryTree(f.id)))
        if (inner.readable && inner.hasWmState) out.push_back(inner.id);
    }
    return out;
  }

  std::vector<WindowFacts> read(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x_.get();
    xcb_ewmh_connection_t* e = x_.ewmh();
    const xcb_atom_t wmState = x_.atom("WM_STATE");
    struct Cookies {
      xcb_get_window_attributes_cookie_t attrs;
      xcb_get_property_cookie_t cls, netName, name, netState, state, pid, type;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
      Cookies k;
      k.attrs = xcb_get_window_attributes(c, w);
      k.cls = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
      k.netName = xcb_ewmh_get_wm_name(e, w);
      k.name = xcb_icccm_get_wm_name(c, w);
      k.netState = xcb_ewmh_get_wm_state(e, w);
      k.state = xcb_get_property(c, 0, w, wmState, wmState, 0, 2);
      k.pid = xcb_ewmh_get_wm_pid(e, w);
      k.type = xcb_ewmh_get_wm_window_type(e, w);
      cookies.push_back(k);
    }
    std::vector<WindowFacts> out;
    out.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const Cookies& k = cookies[i];
      WindowFacts f;
      f.id = windows[i];
      if (xcb_get_window_attributes_reply_t* a =
              xcb_get_window_attributes_reply(c, k.attrs, nullptr)) {
        f.readable = true;
        f.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
        f.overrideRedirect = a->override_redirect;
        std::free(a);
      }
      // WM_CLASS is "instance\0class\0"; read by hand, as an empty or unterminated
      // value must not be read past its end.
      if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, k.cls, nullptr)) {
        if (r->type == XCB_ATOM_STRING && r->format == 8) {
          const char* v = static_cast<const char*>(xcb_get_property_value(r));
          const std::string value(v, static_cast<std::size_t>(xcb_get_property_value_length(r)));
          f.hasClass = true;
          const std::size_t nul = value.find('\0');
          if (nul != std::string::npos) {
            const std::size_t end = value.find('\0', nul + 1);
            f.className = value.substr(nul + 1, end == std::string::npos ? end : end - nul - 1);
          }
        }
        std::free(r);
      }
      xcb_ewmh_get_utf8_strings_reply_t netName;
      if (xcb_ewmh_get_wm_name_reply(e, k.netName, &netName, nullptr)) {
        f.title.assign(netName.strings, netName.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
      }
      xcb_icccm_get_text_property_reply_t name;
      if (xcb_icccm_get_wm_name_reply(c, k.name, &name, nullptr)) {
        if (f.title.empty()) f.title.assign(name.name, name.name_len);
        xcb_icccm_get_text_property_reply_wipe(&name);
      }
      // Strings may carry a terminating NUL inside the property.
      while (!f.title.empty() && f.title.back() == '\0') f.title.pop_back();
      xcb_ewmh_get_atoms_reply_t states;
      if (xcb_ewmh_get_wm_state_reply(e, k.netState, &states, nullptr)) {
        for (std::uint32_t j = 0; j < states.atoms_len; ++j)
          if (states.atoms[j] == e->_NET_WM_STATE_HIDDEN) f.hidden = true;
        xcb_ewmh_get_atoms_reply_wipe(&states);
      }
      if (xcb_get_property_reply_t* s = xcb_get_property_reply(c, k.state, nullptr)) {
        if (s->type == wmState && s->format == 32 && xcb_get_property_value_length(s) >= 4) {
          f.hasWmState = true;
          f.iconic =
              *static_cast<const std::uint32_t*>(xcb_get_property_value(s)) == kIconicState;
        }
        std::free(s);
      }
      std::uint32_t pid = 0;
      if (xcb_ewmh_get_wm_pid_reply(e, k.pid, &pid, nullptr)) f.pid = pid;
      xcb_ewmh_get_atoms_reply_t types;
      if (xcb_ewmh_get_wm_window_type_reply(e, k.type, &types, nullptr)) {
        if (types.atoms_len > 0) {
          const xcb_atom_t t = types.atoms[0];
          f.dock = t == e->_NET_WM_WINDOW_TYPE_DOCK;
          f.normalType = t == e->_NET_WM_WINDOW_TYPE_NORMAL || t == e->_NET_WM_WINDOW_TYPE_DIALOG;
        }
        xcb_ewmh_get_atoms_reply_wipe(&types);
      }
      out.push_back(std::move(f));
    }
    return out;
  }

  std::mutex mutex_;
  x11::Connection x_;
  std::set<xcb_window_t> hidden_docks_;
};

}  // namespace

std::unique_ptr<DesktopWindows> make_x11_desktop_windows() {
  auto d = std::make_unique<X11DesktopWindows>();
  if (!d->ok()) return nullptr;
  return d;
}

}  // namespace platform
