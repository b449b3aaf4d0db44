#include "platform/x11/shape_request.h"

#include <cstdlib>

#include "platform/x11/x11_connection.h"

namespace platform {
namespace x11 {

bool set_shape(std::uint64_t window_id, xcb_shape_kind_t kind, const std::vector<ShapeRect>* rects) {
  if (window_id == 0 || window_id > 0xffffffffu) return false;
  std::vector<xcb_rectangle_t> list;
  if (rects) {
    list.reserve(rects->size());
    for (const ShapeRect& r : *rects)
      if (r.width > 0 && r.height > 0)
        list.push_back({static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), static_cast<uint16_t>(r.width),
                        static_cast<uint16_t>(r.height)});
  }
  Connection x;
  if (!x.ok()) return false;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(x.get(), &xcb_shape_id);
  if (!shape || !shape->present) return false;
  const auto w = static_cast<xcb_window_t>(window_id);
  const xcb_void_cookie_t cookie =
      rects ? xcb_shape_rectangles_checked(x.get(), XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                                           static_cast<std::uint32_t>(list.size()), list.data())
            : xcb_shape_mask_checked(x.get(), XCB_SHAPE_SO_SET, kind, w, 0, 0, XCB_PIXMAP_NONE);
  xcb_generic_error_t* e = xcb_request_check(x.get(), cookie);
  const bool ok = e == nullptr;
  std::free(e);
  return ok;
}

}  // namespace x11
}  // namespace platform
