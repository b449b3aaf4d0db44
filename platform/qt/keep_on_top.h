#pragma once
// Keeps a Qt window above every other program's window, also above a focused window
// that covers the screen. Call before the window is first shown: a window shown just
// now may have its map request still with the window manager, which drops it once the
// window leaves its hands, and the window then never appears (one the manager has
// mapped already is briefly unmapped and comes back). The window is left alone by the
// window manager (no frame; it takes the keyboard only when the program activates it),
// and windows kept later stack above those kept earlier, so keep a strip before its
// dialogs. A window with an owner (the native id of another kept window, of any
// program) always lies above that owner, as a tool window above the window it
// works on.
#include <cstdint>

class QWindow;

namespace platform {

// Sets the stays-on-top and bypass-window-manager flags; on X11 hands the window to
// the keep-on-top watcher (again after release_from_top, or to change its owner).
// False when the platform is not X11 (offscreen tests): the flags are set all the
// same, and a platform::RecordingKeepOnTop takes the call.
bool keep_on_top(QWindow* window, std::uint64_t owner = 0);
// Stops keeping it on top; it stays out of the window manager's hands (the flags stay)
// and other windows may come over it.
void release_from_top(QWindow* window);

}  // namespace platform
