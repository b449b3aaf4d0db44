#include "testsupport/screen_probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

bool ScreenImage::near(int x, int y, std::uint32_t rgb, int tolerance) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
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

ScreenImage grabScreen() {
  ScreenImage image;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return image;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const int w = screen->width_in_pixels, h = screen->height_in_pixels;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, w, h, ~0u), nullptr);
  if (reply && screen->root_depth >= 24 && xcb_get_image_data_length(reply) >= w * h * 4) {
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * h);
    for (auto& p : image.pixels) p &= 0xffffff;
  }
  free(reply);
  xcb_disconnect(c);
  return image;
}

ScreenRect windowRect(std::uint64_t window) {
  ScreenRect rect;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return rect;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const auto id = static_cast<xcb_window_t>(window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  xcb_translate_coordinates_reply_t* origin =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr);
  if (geometry && origin) {
    rect.x = origin->dst_x;
    rect.y = origin->dst_y;
    rect.width = geometry->width;
    rect.height = geometry->height;
  }
  free(geometry);
  free(origin);
  xcb_disconnect(c);
  return rect;
}

}  // namespace testsupport
