#pragma once
// Setting a window's X Shape region, shared by the input and visible shapes. Not part
// of the library's interface.
#include <xcb/shape.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace x11 {

// Sets the window's region of `kind` to `rects` (window coordinates; none: an empty
// region), or to the whole window when `rects` is null. False without an X display,
// without the Shape extension, or when the window is gone.
bool set_shape(std::uint64_t window_id, xcb_shape_kind_t kind, const std::vector<xcb_rectangle_t>* rects);

}  // namespace x11
}  // namespace platform
