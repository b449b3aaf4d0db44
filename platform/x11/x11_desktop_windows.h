#pragma once
// DesktopWindows over the X display named by $DISPLAY, on a connection of its own
// (safe to use from one thread other than the GUI's).
#include <memory>

#include "platform/desktop/desktop_windows.h"

namespace platform {

// Null when no X display can be opened.
std::unique_ptr<DesktopWindows> make_x11_desktop_windows();

}  // namespace platform
