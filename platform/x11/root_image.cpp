#include "platform/x11/root_image.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/x11/x11_connection.h"

namespace platform {

namespace {

// Rows a request: 64 rows of 1920 pixels are 480 KiB.
constexpr int kStripeRows = 64;
constexpr int kInFlight = 4;

// Pixels of the root's depth are 32-bit words of 0xRRGGBB in this machine's byte order.
bool wordPixels(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  const std::uint16_t probe = 1;
  const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return false;
  if (screen->root_depth != 24) return false;
  bool words = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) words = f.data->bits_per_pixel == 32;
  if (!words) return false;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    if (d.data->depth != 24) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
  }
  return false;
}

}  // namespace

bool read_root_pixels(const std::function<std::uint8_t*(int width, int height, int* stride)>& into) {
  x11::Connection x;
  return read_root_pixels(x, into);
}

bool read_root_pixels(x11::Connection& x, const std::function<std::uint8_t*(int width, int height, int* stride)>& into) {
  if (!x.ok()) return false;
  const xcb_setup_t* setup = xcb_get_setup(x.get());
  const xcb_screen_t* screen = nullptr;
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
    if (it.data->root == x.root()) screen = it.data;
  if (!screen || !wordPixels(setup, screen)) return false;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  int stride = 0;
  std::uint8_t* pixels = width > 0 && height > 0 ? into(width, height, &stride) : nullptr;
  if (!pixels || stride < width * 4) return false;
  // A few requests in flight: one round trip to the server for the whole screen, not
  // one per stripe, and only a few stripes' buffers at a time.
  const int stripes = (height + kStripeRows - 1) / kStripeRows;
  std::deque<xcb_get_image_cookie_t> asked;
  int next = 0;
  const auto ask = [&] {
    const int top = next++ * kStripeRows;
    asked.push_back(xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 0,
                                  static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                                  static_cast<std::uint16_t>(std::min(kStripeRows, height - top)), ~0u));
  };
  while (next < stripes && next < kInFlight) ask();
  for (int stripe = 0; stripe < stripes; ++stripe) {
    const int top = stripe * kStripeRows;
    const int rows = std::min(kStripeRows, height - top);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(x.get(), asked.front(), nullptr);
    asked.pop_front();
    if (next < stripes) ask();
    if (!reply) {
      for (const xcb_get_image_cookie_t& cookie : asked) xcb_discard_reply(x.get(), cookie.sequence);
      return false;
    }
    const int length = xcb_get_image_data_length(reply);
    const bool whole = length >= width * 4 * rows;
    const std::uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; whole && y < rows; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * (length / rows));
      auto* to = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(top + y) * stride);
      // The word's unused top byte reads as opaque.
      for (int i = 0; i < width; ++i) to[i] = from[i] | 0xff000000u;
    }
    std::free(reply);
    if (!whole) {
      for (const xcb_get_image_cookie_t& cookie : asked) xcb_discard_reply(x.get(), cookie.sequence);
      return false;
    }
  }
  return true;
}

}  // namespace platform
