// A window of another process for the X11 tests:
//   x11_test_window CLASS TITLE [dock|fullscreen|popup|kept|kept-layer]
// prints the window id (decimal) and a line feed, then reads commands from standard
// input: "title TEXT", "hide", "show", "keep ID", "quit" (also at end of input). Each
// button press on the window prints "click". "kept" is kept on top as the suite's
// programs keep their windows (platform/x11/keep_on_top.h), "kept-layer" likewise and
// covering the screen (as the toolbar's drawing window); "keep ID" keeps a window that
// another connection made the same way, as this program's, and prints "kept ID". The
// watcher's debugger output comes as lines "debug: TEXT".
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/debug_sink.h"
#include "platform/x11/keep_on_top.h"
#include "platform/x11/tests/test_window.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x11_test_window CLASS TITLE [dock|fullscreen|popup]\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  x11test::WindowSpec spec;
  spec.className = argv[1];
  spec.title = argv[2];
  const std::string kind = argc > 3 ? argv[3] : "";
  spec.dock = kind == "dock";
  spec.fullscreen = kind == "fullscreen";
  spec.popup = kind == "popup";
  if (spec.dock) {
    spec.x = 0;
    spec.y = 0;
    spec.width = 800;
    spec.height = 30;
  }
  const bool kept = kind == "kept" || kind == "kept-layer";
  if (kind == "kept-layer") {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    spec.x = 0;
    spec.y = 0;
    spec.width = screen->width_in_pixels;
    spec.height = screen->height_in_pixels;
  }
  spec.mapped = !kept;
  const xcb_window_t w = x11test::createWindow(c, spec);
  platform::set_debug_sink([](const std::string& text) {
    std::printf("debug: %s\n", text.c_str());
    std::fflush(stdout);
  });
  if (kept) {
    if (!platform::keep_window_on_top(w)) return 1;
    xcb_map_window(c, w);
    xcb_flush(c);
  }
  std::printf("%u\n", w);
  std::fflush(stdout);

  std::string input;
  pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
  for (;;) {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      if ((ev->response_type & 0x7f) == XCB_BUTTON_PRESS) {
        std::printf("click\n");
        std::fflush(stdout);
      }
      std::free(ev);
    }
    if (xcb_connection_has_error(c)) return 1;
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) {
      char buf[512];
      const ssize_t n = read(0, buf, sizeof buf);
      if (n <= 0) break;
      input.append(buf, static_cast<std::size_t>(n));
      std::size_t nl;
      while ((nl = input.find('\n')) != std::string::npos) {
        const std::string line = input.substr(0, nl);
        input.erase(0, nl + 1);
        if (line == "quit") {
          xcb_disconnect(c);
          return 0;
        }
        if (line.rfind("title ", 0) == 0) x11test::setTitle(c, w, line.substr(6));
        if (line == "hide") xcb_unmap_window(c, w);
        if (line == "show") xcb_map_window(c, w);
        if (line.rfind("keep ", 0) == 0 && platform::keep_window_on_top(std::strtoul(line.c_str() + 5, nullptr, 10))) {
          std::printf("kept %s\n", line.c_str() + 5);
          std::fflush(stdout);
        }
        xcb_flush(c);
      }
    }
  }
  xcb_disconnect(c);
  return 0;
}
