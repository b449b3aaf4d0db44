// The window target: frames paint into an image of the target's own, which EndDraw
// puts into the X11 window in bands that fit the server's request size.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "d2canvas/d2d/target.h"

struct ID2D1HwndRenderTarget::Display {
  xcb_connection_t* connection = nullptr;
  xcb_gcontext_t gc = 0;
  std::uint8_t depth = 0;

  ~Display() {
    if (!connection) return;
    if (gc) xcb_free_gc(connection, gc);
    xcb_disconnect(connection);
  }
};

HRESULT ID2D1HwndRenderTarget::Create(HWND hwnd, D2D1_SIZE_U pixelSize, float dpi,
                                      ID2D1HwndRenderTarget** target) {
  if (!target) return E_INVALIDARG;
  *target = nullptr;
  if (hwnd == 0 || hwnd > 0xffffffffu) return E_INVALIDARG;
  auto display = std::make_unique<Display>();
  display->connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(display->connection)) return E_FAIL;
  const auto window = static_cast<xcb_window_t>(hwnd);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
      display->connection, xcb_get_geometry(display->connection, window), nullptr);
  if (!geometry) return E_INVALIDARG;
  display->depth = geometry->depth;
  std::free(geometry);
  if (display->depth != 24 && display->depth != 32) return E_INVALIDARG;
  display->gc = xcb_generate_id(display->connection);
  xcb_create_gc(display->connection, display->gc, window, 0, nullptr);
  *target = new ID2D1HwndRenderTarget(hwnd, pixelSize, dpi, display.release());
  return S_OK;
}

ID2D1HwndRenderTarget::ID2D1HwndRenderTarget(HWND hwnd, D2D1_SIZE_U size, float dpi,
                                             Display* display)
    : ID2D1RenderTarget(dpi),
      hwnd_(hwnd),
      image_(static_cast<int>(size.width), static_cast<int>(size.height),
             QImage::Format_ARGB32_Premultiplied),
      display_(display) {
  image_.fill(Qt::transparent);
}

ID2D1HwndRenderTarget::~ID2D1HwndRenderTarget() { delete display_; }

HRESULT ID2D1HwndRenderTarget::Resize(const D2D1_SIZE_U* pixelSize) {
  if (!pixelSize) return E_INVALIDARG;
  if (Drawing()) return D2DERR_WRONG_STATE;
  image_ = QImage(static_cast<int>(pixelSize->width), static_cast<int>(pixelSize->height),
                  QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  return S_OK;
}

HRESULT ID2D1HwndRenderTarget::Present() {
  xcb_connection_t* c = display_->connection;
  if (xcb_connection_has_error(c)) return D2DERR_RECREATE_TARGET;
  if (image_.isNull()) return S_OK;
  // 32-bit pixels in the server's (little-endian) order are the image's own bytes.
  const std::uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4u;
  const int stride = image_.bytesPerLine();
  const int rowsPerRequest = std::max(1, static_cast<int>((maxBytes - 64) / stride));
  std::vector<xcb_void_cookie_t> cookies;
  for (int y = 0; y < image_.height(); y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, image_.height() - y);
    cookies.push_back(xcb_put_image_checked(
        c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(hwnd_), display_->gc,
        static_cast<std::uint16_t>(image_.width()), static_cast<std::uint16_t>(rows), 0,
        static_cast<std::int16_t>(y), 0, display_->depth, static_cast<std::uint32_t>(rows * stride),
        image_.constScanLine(y)));
  }
  HRESULT result = S_OK;
  for (xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      std::free(error);
      result = D2DERR_RECREATE_TARGET;
    }
  }
  if (xcb_connection_has_error(c)) result = D2DERR_RECREATE_TARGET;
  return result;
}
