#pragma once
// Where an X11 window lies on the screen as the X server has it. A toolkit's own
// record can lag behind: after a window manager takes a new window into its frame
// it need not tell the client where the frame went.
#include <cstdint>

namespace platform {

// The window's top-left corner in root coordinates. False without an X display
// or when the window does not exist.
bool window_root_position(std::uint64_t window_id, int* x, int* y);

}  // namespace platform
