#pragma once
// Plain xcb top-level windows for the tests of this folder: a class name, a UTF-8
// title, optionally a dock or a screen-covering window. Used in-process (windows of
// "this process") and by the x11_test_window program (windows of another process).
#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace x11test {

struct WindowSpec {
  std::string className = "TestWindow";
  std::string title = "test";
  bool dock = false;
  bool fullscreen = false;  // asks for _NET_WM_STATE_FULLSCREEN
  bool popup = false;       // override-redirect: no window manager
  bool mapped = true;       // shown at once
  int x = 100, y = 100, width = 300, height = 200;
};

// Creates and (when spec.mapped) maps the window; sets WM_CLASS, _NET_WM_NAME, WM_NAME and _NET_WM_PID.
xcb_window_t createWindow(xcb_connection_t* c, const WindowSpec& spec);
void setTitle(xcb_connection_t* c, xcb_window_t w, const std::string& title);
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// The place of the root's child that holds `w` (its frame under a window manager) in
// the server's stacking order, bottom 0; -1 when not found.
int serverStackIndex(xcb_connection_t* c, xcb_window_t w);
// That child of the root (0 when the window is gone).
xcb_window_t rootChildOf(xcb_connection_t* c, xcb_window_t w);

}  // namespace x11test
