#include "testsupport/screen_probe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>

namespace testsupport {

bool ScreenImage::near(int x, int y, std::uint32_t rgb, int tolerance) const {
  if (x < left || y < top || x >= left + width || y >= top + height) return false;
  const std::uint32_t p = at(x, y);
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > tolerance)
      return false;
  return true;
}

bool ScreenImage::savePpm(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (std::uint32_t p : pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

int ScreenImage::count(std::uint32_t rgb, const ScreenRect& area, int tolerance) const {
  int n = 0;
  for (int y = std::max(top, area.y); y < std::min(top + height, area.y + area.height); ++y)
    for (int x = std::max(left, area.x); x < std::min(left + width, area.x + area.width); ++x) n += near(x, y, rgb, tolerance);
  return n;
}

ScreenRect ScreenImage::bounds(std::uint32_t rgb, const ScreenRect& area, int tolerance) const {
  int l = left + width, t = top + height, r = left - 1, b = top - 1;
  for (int y = std::max(top, area.y); y < std::min(top + height, area.y + area.height); ++y)
    for (int x = std::max(left, area.x); x < std::min(left + width, area.x + area.width); ++x)
      if (near(x, y, rgb, tolerance)) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
  if (r < l) return ScreenRect();
  return ScreenRect{l, t, r - l + 1, b - t + 1};
}

namespace {

// `area` of the root window, clipped to the screen; the whole screen when it is empty.
ScreenImage grabRootOn(xcb_connection_t* c, const ScreenRect& area) {
  ScreenImage image;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  ScreenRect r{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  if (!area.empty()) {
    const int right = std::min(r.width, area.x + area.width), bottom = std::min(r.height, area.y + area.height);
    r.x = std::max(0, area.x);
    r.y = std::max(0, area.y);
    r.width = right - r.x;
    r.height = bottom - r.y;
  }
  if (r.empty()) return image;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(r.x),
                    static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.width),
                    static_cast<std::uint16_t>(r.height), ~0u),
      nullptr);
  if (reply && screen->root_depth >= 24 && xcb_get_image_data_length(reply) >= r.width * r.height * 4) {
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    image.left = r.x;
    image.top = r.y;
    image.width = r.width;
    image.height = r.height;
    image.pixels.assign(data, data + static_cast<size_t>(r.width) * r.height);
    for (auto& p : image.pixels) p &= 0xffffff;
  }
  free(reply);
  return image;
}

ScreenImage grabRoot(const ScreenRect& area) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ScreenImage image;
  if (!xcb_connection_has_error(c)) image = grabRootOn(c, area);
  xcb_disconnect(c);
  return image;
}

}  // namespace

ScreenImage grabScreen() { return grabRoot(ScreenRect()); }

ScreenImage grabScreen(const ScreenRect& area) {
  if (area.empty()) return ScreenImage();
  return grabRoot(area);
}

ScreenImage grabScreen(xcb_connection_t* connection, const ScreenRect& area) {
  if (area.empty() || !connection || xcb_connection_has_error(connection)) return ScreenImage();
  return grabRootOn(connection, area);
}

namespace {

ScreenRect rectOn(xcb_connection_t* c, xcb_window_t root, xcb_window_t id) {
  ScreenRect rect;
  xcb_get_geometry_cookie_t g = xcb_get_geometry(c, id);
  xcb_translate_coordinates_cookie_t t = xcb_translate_coordinates(c, id, root, 0, 0);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, g, nullptr);
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(c, t, nullptr);
  if (geometry && origin) {
    rect.x = origin->dst_x;
    rect.y = origin->dst_y;
    rect.width = geometry->width;
    rect.height = geometry->height;
  }
  free(geometry);
  free(origin);
  return rect;
}

}  // namespace

ScreenRect windowRect(std::uint64_t window) {
  ScreenRect rect;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(c))
    rect = rectOn(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, static_cast<xcb_window_t>(window));
  xcb_disconnect(c);
  return rect;
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(r);
  return a;
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
  std::string value;
  if (r && r->type != XCB_ATOM_NONE)
    value.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  free(r);
  return value;
}

}  // namespace

std::uint64_t transientFor(std::uint64_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::uint64_t owner = 0;
  if (!xcb_connection_has_error(c)) {
    const std::string v =
        property(c, static_cast<xcb_window_t>(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    if (v.size() == 4) owner = *reinterpret_cast<const std::uint32_t*>(v.data());
  }
  xcb_disconnect(c);
  return owner;
}

namespace {

std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t w) {
  std::vector<xcb_window_t> list;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
  if (tree) list.assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
  free(tree);
  return list;
}

// A child of the root as a ScreenWindow (its area not yet filled in); id 0 when the
// window is gone already.
ScreenWindow describe(xcb_connection_t* c, xcb_window_t top) {
  const xcb_atom_t netName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
  xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
  if (!a) return {};
  const bool viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
  free(a);
  // A frame of the window manager holds the program's window a level or two down.
  xcb_window_t client = top;
  std::string wmClass = property(c, top, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  std::function<bool(xcb_window_t, int)> look = [&](xcb_window_t w, int depth) {
    for (xcb_window_t child : childrenOf(c, w)) {
      wmClass = property(c, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
      if (!wmClass.empty()) {
        client = child;
        return true;
      }
      if (depth > 1 && look(child, depth - 1)) return true;
    }
    return false;
  };
  if (wmClass.empty()) look(top, 2);
  ScreenWindow w;
  w.id = client;
  // WM_CLASS holds the instance and the class, each ended by a zero.
  const size_t split = wmClass.find('\0');
  if (split != std::string::npos) w.className = wmClass.substr(split + 1, wmClass.find('\0', split + 1) - split - 1);
  w.title = property(c, client, netName, utf8);
  if (w.title.empty()) w.title = property(c, client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  w.viewable = viewable;
  return w;
}

}  // namespace

std::vector<ScreenWindow> screenWindows() {
  std::vector<ScreenWindow> windows;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return windows;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (xcb_window_t top : childrenOf(c, root)) {
    ScreenWindow w = describe(c, top);
    if (w.id == 0) continue;  // gone since the list was made
    w.rect = rectOn(c, root, static_cast<xcb_window_t>(w.id));
    windows.push_back(w);
  }
  xcb_disconnect(c);
  return windows;
}

ScreenWindow windowAt(int x, int y) {
  ScreenWindow w;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The server's answer honours each window's input region, as a click does.
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, root, root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
        nullptr);
    if (r && r->child != XCB_NONE) {
      w = describe(c, r->child);
      if (w.id != 0) w.rect = rectOn(c, root, static_cast<xcb_window_t>(w.id));
    }
    free(r);
  }
  xcb_disconnect(c);
  return w;
}

ScreenWindow topWindowAt(int x, int y) {
  return frontWindow([x, y](const ScreenWindow& w) {
    return w.rect.x <= x && x < w.rect.x + w.rect.width && w.rect.y <= y && y < w.rect.y + w.rect.height;
  });
}

ScreenWindow frontWindow(const std::function<bool(const ScreenWindow&)>& pick) {
  const auto all = screenWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->viewable && pick(*it)) return *it;
  return {};
}

}  // namespace testsupport
