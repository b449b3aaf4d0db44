#include "testsupport/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadyTimeout = std::chrono::seconds(10);

// Starts a program with stdout and stderr sent to /dev/null; -1 when it cannot start.
pid_t spawnQuiet(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

void terminate(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(r);
  return a;
}

// Polls `ready` on a fresh connection until it holds, `pid` dies, or the bound passes.
template <typename Ready>
bool waitUntil(const std::string& display, pid_t pid, Ready ready) {
  const auto deadline = Clock::now() + kReadyTimeout;
  while (Clock::now() < deadline) {
    if (pid > 0 && exited(pid)) return false;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!xcb_connection_has_error(c)) {
      xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
      const bool ok = ready(c, screen);
      xcb_disconnect(c);
      if (ok) return true;
    } else {
      xcb_disconnect(c);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool windowManagerReady(xcb_connection_t* c, xcb_screen_t* screen) {
  const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool ok = r && xcb_get_property_value_length(r) == 4;
  free(r);
  return ok;
}

// The manager names itself a little before it handles map requests: a window
// mapped in between stays unmapped. Ready once a probe window gets managed (WM_STATE).
bool windowManagerManages(xcb_connection_t* c, xcb_screen_t* screen) {
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c, probe);
  xcb_flush(c);
  const xcb_atom_t wmState = atom(c, "WM_STATE");
  bool managed = false;
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  while (!managed && Clock::now() < deadline) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, probe, wmState, wmState, 0, 2), nullptr);
    managed = r && xcb_get_property_value_length(r) > 0;
    free(r);
    if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  return managed;
}

bool compositorReady(xcb_connection_t* c, xcb_screen_t*) {
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
      c, xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0")), nullptr);
  const bool ok = r && r->owner != XCB_WINDOW_NONE;
  free(r);
  return ok;
}

// The system's openbox configuration without its Super+D binding ("show desktop"):
// the programs under test grab that chord themselves, and the X server refuses a key
// another client holds. Nor does openbox take its key bindings up anew when the
// keyboard map is announced changed: the first key a test sends through XTEST after
// openbox started announces it, and a chord of that very send (Alt+F4) could come
// while openbox had let its keys go to take them again. Written once per user (same
// bytes each time, renamed into place); empty when there is no system configuration
// to start from.
std::string openboxConfig() {
  std::ifstream in("/etc/xdg/openbox/rc.xml");
  if (!in) return "";
  std::stringstream text;
  text << in.rdbuf();
  std::string rc = text.str();
  const std::size_t start = rc.find("<keybind key=\"W-d\">");
  if (start != std::string::npos) {
    const std::size_t end = rc.find("</keybind>", start);
    if (end != std::string::npos) rc.erase(start, end + std::strlen("</keybind>") - start);
  }
  const std::size_t keyboard = rc.find("<keyboard>");
  if (keyboard != std::string::npos)
    rc.insert(keyboard + std::strlen("<keyboard>"), "<rebindOnMappingNotify>no</rebindOnMappingNotify>");
  const char* tmp = getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  const std::string path = dir + "/xsession-openbox-" + std::to_string(getuid()) + ".xml";
  const std::string part = path + "." + std::to_string(getpid());
  {
    std::ofstream out(part, std::ios::trunc);
    out << rc;
    if (!out) return "";
  }
  if (rename(part.c_str(), path.c_str()) != 0) return "";
  return path;
}

// Writes the root's resource database (RESOURCE_MANAGER, as xrdb does) holding Xft.dpi.
bool setXftDpi(const std::string& display, int dpi) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool ok = !xcb_connection_has_error(c);
  if (ok) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    const xcb_void_cookie_t set = xcb_change_property_checked(
        c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
        static_cast<std::uint32_t>(resources.size()), resources.data());
    xcb_generic_error_t* error = xcb_request_check(c, set);
    ok = error == nullptr;
    free(error);
  }
  xcb_disconnect(c);
  return ok;
}

}  // namespace

bool XSession::fail(const std::string& what) {
  error_ = what;
  stop();
  return false;
}

bool XSession::start(const XSessionOptions& options) {
  stop();
  error_.clear();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail("pipe: " + std::string(strerror(errno)));
  const std::string screen =
      std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
  const std::string dpi = std::to_string(options.dpi);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return fail("fork failed");
  }
  if (pid == 0) {
    // Child: the write end becomes descriptor 3, where Xvfb writes its display number.
    dup2(fds[1], 3);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-dpi", dpi.c_str(),
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  xvfb_ = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return fail("Xvfb did not start (is xvfb installed?)");
  display_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", display_.c_str(), 1);
  // No session bus on this desktop. Without an address, a program's D-Bus library
  // (Qt's D-Bus thread) starts one by an autolaunch, a fork; under the address
  // sanitizer that child can wait for ever on an allocator lock held at the fork.
  // An address of no known kind makes every connection fail at once instead.
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
  // The server keeps the root's properties (-noreset) when this connection goes.
  if (options.xftDpi > 0 && !setXftDpi(display_, options.xftDpi))
    return fail("Xft.dpi could not be written on the root window");

  if (options.windowManager) {
    const std::string config = openboxConfig();
    wm_ = config.empty() ? spawnQuiet({"openbox", "--sm-disable"})
                         : spawnQuiet({"openbox", "--sm-disable", "--config-file", config});
    if (wm_ < 0) return fail("openbox could not be started (is openbox installed?)");
    if (!waitUntil(display_, wm_, windowManagerReady))
      return fail("openbox did not take the screen within 10 s");
    if (!waitUntil(display_, wm_, windowManagerManages))
      return fail("openbox did not manage a window within 10 s");
  }
  if (options.compositor && !startCompositor()) return fail(error_);
  return true;
}

bool XSession::paintDesktop(std::uint32_t rgb) {
  xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
  bool ok = !xcb_connection_has_error(c);
  if (ok) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A one-pixel picture that outlives this connection, as a desktop setter leaves it.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &rgb);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &pixel);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"})
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, name), XCB_ATOM_PIXMAP, 32,
                          1, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all handled
    ok = !xcb_connection_has_error(c);
  }
  xcb_disconnect(c);
  return ok;
}

bool XSession::startCompositor() {
  if (compositor_ > 0) return true;
  compositor_ = spawnQuiet({"xcompmgr"});
  if (compositor_ < 0) {
    error_ = "xcompmgr could not be started (is xcompmgr installed?)";
    return false;
  }
  if (!waitUntil(display_, compositor_, compositorReady)) {
    terminate(compositor_);
    error_ = "xcompmgr did not own _NET_WM_CM_S0 within 10 s";
    return false;
  }
  return true;
}

void XSession::stopCompositor() {
  terminate(compositor_);
  // The selection goes with the process; wait until the server knows it.
  waitUntil(display_, -1, [](xcb_connection_t* c, xcb_screen_t* s) { return !compositorReady(c, s); });
}

bool XSession::compositorRunning() const { return compositor_ > 0; }

void XSession::stop() {
  terminate(compositor_);
  terminate(wm_);
  terminate(xvfb_);
  display_.clear();
}

int runTool(const std::string& program, const std::initializer_list<std::string>& args,
            int timeout_ms) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawnQuiet(argv);
  if (pid < 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code;
  }
  return -1;
}

}  // namespace testsupport
