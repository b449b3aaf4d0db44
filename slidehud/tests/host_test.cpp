// slidehud-host under a private X desktop (Xvfb with openbox), the test playing the
// presentation add-in: the overlay's windows read back through xcb, clicked with
// xdotool.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "slidehud/json11.h"
#include "slidehud/overlay_layout.h"
#include "slidehud/tests/fake_addin.h"
#include "testsupport/x_session.h"

extern char** environ;

namespace json11 {
void PrintTo(const Json& value, std::ostream* out) { *out << value.dump(); }
}  // namespace json11

namespace slidehud {

void PrintTo(const WindowRect& r, std::ostream* out) {
  *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

using Clock = std::chrono::steady_clock;

// The host process with its standard output read line by line.
class Host {
 public:
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& extraEnv) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& extra : extraEnv) replaced = replaced || extra.rfind(key, 0) == 0;
      if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    return rc == 0;
  }
  ~Host() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // The next line that starts with `prefix`, within `ms`.
  std::string lineStartingWith(const std::string& prefix, int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return std::string();
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return std::string();
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::string();
      buffer_.append(chunk, size_t(n));
    }
  }
  // Ends the event loop as a termination request does; the exit status, -1 on timeout.
  int terminate(int ms = 5000) {
    kill(pid_, SIGTERM);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

class X {
 public:
  X() : c_(xcb_connect(nullptr, nullptr)) {}
  ~X() { xcb_disconnect(c_); }
  bool ok() const { return c_ && !xcb_connection_has_error(c_); }

  // Root-relative geometry of a mapped window; empty when unmapped.
  std::optional<WindowRect> mappedGeometry(xcb_window_t w) {
    auto* attrs = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    if (!attrs) return std::nullopt;
    const bool mapped = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attrs);
    if (!mapped) return std::nullopt;
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (!g) return std::nullopt;
    auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root(), 0, 0), nullptr);
    WindowRect r{t ? t->dst_x : g->x, t ? t->dst_y : g->y, g->width, g->height};
    free(t);
    free(g);
    return r;
  }

  xcb_window_t activeWindow() {
    const xcb_atom_t atom = intern("_NET_ACTIVE_WINDOW");
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root(), atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      w = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return w;
  }

 private:
  xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  xcb_atom_t intern(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
  }
  xcb_connection_t* c_;
};

bool waitUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

json11::Json parsed(const std::optional<std::string>& text) {
  std::string err;
  return text ? json11::Json::parse(*text, err) : json11::Json();
}

void click(int x, int y) {
  ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
}

void clickCentre(const WindowRect& r, int dx = 0, int dy = 0) {
  click(r.x + (dx ? dx : r.width / 2), r.y + (dy ? dy : r.height / 2));
}

TEST(Host, DrivesTheOverlayOverAShowOnARealDesktop) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  char tmpl[] = "/tmp/slidehud-host-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string temp = tmpl;
  const int id = 4242;
  setenv("TMPDIR", temp.c_str(), 1);
  slidehud_test::FakeAddin addin(temp, id);

  Host host;
  ASSERT_TRUE(host.start(SLIDEHUD_HOST_PATH, {"--library", SLIDEHUD_LIBRARY_PATH, "--process-id", std::to_string(id)},
                         {"QT_QPA_PLATFORM=xcb", "QT_QUICK_BACKEND=software", "TMPDIR=" + temp}));
  const std::string showLine = host.lineStartingWith("show ");
  ASSERT_FALSE(showLine.empty());
  const xcb_window_t show = xcb_window_t(std::stoul(showLine.substr(5)));
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < 4; ++i) {
    std::istringstream line(host.lineStartingWith("window "));
    std::string word;
    unsigned index = 0;
    unsigned long wid = 0;
    line >> word >> index >> wid;
    ASSERT_EQ(index, unsigned(i));
    ASSERT_NE(wid, 0u);
    windows.push_back(xcb_window_t(wid));
  }
  X x;
  ASSERT_TRUE(x.ok());
  enum { Goback, PageCtl, Preview, Exch };

  // the host showed its windows already; the add-in's word shows them
  addin.send(R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0",)"
             R"("slideShowTop":"0","slideShowRight":"1920","slideShowBottom":"1080","dpix":"96",)"
             R"("dpiy":"96","pageSize":"5","currentIndex":"1"}})");
  OverlayLayout layout = computeLayout(0, 1920, 1080, 78, true);
  ASSERT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Goback]) == layout.goback; }, 5000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Exch]) == layout.exch; }, 2000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2000));
  EXPECT_FALSE(x.mappedGeometry(windows[Preview]).has_value());
  ASSERT_TRUE(waitUntil([&] { return x.activeWindow() == show; }, 3000));

  using Obj = json11::Json::object;
  clickCentre(layout.goback);
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "goBack"}}));
  clickCentre(layout.pageCtl, 6 + 72 + 96 + 36);  // next
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "clickNext"}}));
  clickCentre(layout.pageCtl, 6 + 36);  // previous
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "clickForward"}}));
  clickCentre(layout.pageCtl, 6 + 72 + 48);  // centre: the strip opens
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "preivewShow"}}));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Preview]) == layout.preview; }, 2000));
  clickCentre(layout.preview, 18 + 108, 12 + 2 * 122 + 56);  // the third thumbnail
  EXPECT_EQ(parsed(addin.receive()),
            json11::Json(Obj{{"cmdLine", "goToPage"}, {"data", Obj{{"pageIndex", "3"}}}}));
  clickCentre(layout.pageCtl, 6 + 72 + 48);  // centre again: the strip closes
  EXPECT_EQ(parsed(addin.receive()), json11::Json(Obj{{"cmdLine", "preivewHide"}}));
  EXPECT_TRUE(waitUntil([&] { return !x.mappedGeometry(windows[Preview]).has_value(); }, 2000));

  // the switch-side button rewrites the setting and moves the windows
  clickCentre(layout.exch);
  layout = computeLayout(0, 1920, 1080, 78, false);
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[Goback]) == layout.goback; }, 2000));
  EXPECT_TRUE(waitUntil([&] { return x.mappedGeometry(windows[PageCtl]) == layout.pageCtl; }, 2000));
  std::ifstream setting(temp + "/PPTAddin/slidehud/qtConfig.txt");
  std::string text((std::istreambuf_iterator<char>(setting)), {});
  EXPECT_EQ(parsed(text), json11::Json(Obj{{"bLeft", false}}));

  // no click took the focus from the show
  EXPECT_EQ(x.activeWindow(), show);

  // the add-in closes: the overlay stops listening, and uninit is quick
  addin.send(R"({"cmdLine":"powerpntClose"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(host.terminate(), 0);
  const std::string uninitLine = host.lineStartingWith("uninit ", 1000);
  ASSERT_FALSE(uninitLine.empty());
  EXPECT_LT(std::stoi(uninitLine.substr(7)), 1000) << uninitLine;
  std::filesystem::remove_all(temp);
}

}  // namespace
}  // namespace slidehud
