#pragma once
// Setting a window's X Shape region, shared by the input and visible shapes. Not part
// of the library's interface.
#include <xcb/shape.h>

#include <cstdint>
#include <vector>

#include "platform/x11/visible_shape.h"

namespace platform {
namespace x11 {

// Sets the window's region of `kind` to `rects` (window coordinates; those without an
// area are dropped, and none left is an empty region), or to the whole window when
// `rects` is null. False without an X display, without the Shape extension, or when
// the window is gone.
bool set_shape(std::uint64_t window_id, xcb_shape_kind_t kind, const std::vector<ShapeRect>* rects);

}  // namespace x11
}  // namespace platform
