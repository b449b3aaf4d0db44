#pragma once
// Small things done to one X11 window by its id (a Qt window's winId()).
#include <cstdint>

namespace platform {

// Maps and raises the window, switches _NET_WM_STATE_ABOVE on and off again (the
// window manager then stacks it on top of the others) and asks for it to become the
// active window (_NET_ACTIVE_WINDOW). False without an X display or when the window
// does not exist.
bool bring_window_to_front(std::uint64_t window_id);

// The window exists on the display (false without an X display).
bool window_exists(std::uint64_t window_id);

}  // namespace platform
