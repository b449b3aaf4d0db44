#pragma once
// A private X desktop for the tests of one program: Xvfb (96 DPI unless asked
// otherwise) on a display number it picks itself, with the openbox window manager and, where translucency matters,
// the xcompmgr compositor. Each helper is waited for until it works (at most 10 s);
// a tool that is missing or does not come up makes start() fail with a reason, and
// the test fails: GUI tests never skip.
#include <sys/types.h>

#include <cstdint>

#include <string>

namespace testsupport {

// The session bus address start() sets for this process and what it starts: one
// that libdbus refuses at once, so no program autolaunches a bus.
inline constexpr char kNoSessionBus[] = "disabled:";

struct XSessionOptions {
  int width = 1920;
  int height = 1080;
  bool windowManager = true;  // openbox
  bool compositor = false;    // xcompmgr
  // The screen's own resolution (Xvfb -dpi: the size in millimetres it reports).
  int dpi = 96;
  // Above 0: the desktop's font resolution, Xft.dpi in the root window's resource
  // database (what a desktop set to scale writes there); it counts before the
  // screen's own.
  int xftDpi = 0;
};

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession() { stop(); }

  // Starts the server and the helpers asked for, and sets DISPLAY for this process
  // (children inherit it), and DBUS_SESSION_BUS_ADDRESS to kNoSessionBus. False with
  // error() set when something did not come up.
  bool start(const XSessionOptions& options = XSessionOptions());
  void stop();

  // The desktop (the root window) in one colour, 0xRRGGBB, also under the compositor
  // (which draws the root's picture named by _XROOTPMAP_ID): a translucent window's
  // clear pixels showing black stand out. The server's own root is black.
  bool paintDesktop(std::uint32_t rgb);

  // The compositor can come and go during a test.
  bool startCompositor();
  void stopCompositor();
  bool compositorRunning() const;

  const std::string& display() const { return display_; }  // ":N"
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& what);

  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  pid_t compositor_ = -1;
  std::string display_;
  std::string error_;
};

// Runs `program` with `args` (no shell) under the session's display and waits for it;
// returns its exit status, -1 when it could not run or took longer than timeout_ms.
int runTool(const std::string& program, const std::initializer_list<std::string>& args,
            int timeout_ms = 10000);

}  // namespace testsupport
