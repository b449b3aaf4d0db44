#pragma once
// Small things done to one X11 window by its id (a Qt window's winId()).
#include <cstdint>
#include <string>

namespace platform {

// Maps and raises the window and asks for it to become the active window
// (_NET_ACTIVE_WINDOW, as a pager asks on the user's behalf); the window manager
// then stacks it on top of the others. Its top-most state stays as it was. False
// without an X display or when the window does not exist.
bool bring_window_to_front(std::uint64_t window_id);

// The window exists on the display (false without an X display).
bool window_exists(std::uint64_t window_id);

// Writes WM_CLASS (instance part, class part): the class part is the name other
// programs look a window up by. An empty instance uses the class text for both.
bool set_window_class(std::uint64_t window_id, const std::string& class_name,
                      const std::string& instance_name = std::string());

// Top-most on or off: _NET_WM_STATE_ABOVE, asked of the window manager for a mapped
// window and written into the property of one not mapped yet (the manager reads it
// when it maps the window).
bool set_window_above(std::uint64_t window_id, bool above);

// _NET_WM_STATE of the window holds _NET_WM_STATE_ABOVE.
bool window_is_above(std::uint64_t window_id);

// Full-screen on or off (_NET_WM_STATE_FULLSCREEN), asked as set_window_above asks.
bool set_window_fullscreen(std::uint64_t window_id, bool fullscreen);

}  // namespace platform
