// Finding a window on a desktop where windows come and go all the time: a search that
// reads every window with xdotool fails there (BadWindow); findWindows and
// waitForWindow pass over the windows that went and find the one asked for.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/child_process.h"
#include "testsupport/window_churn.h"
#include "testsupport/window_search.h"
#include "testsupport/x_session.h"

namespace {

// A mapped top-level window titled `title` with this process's pid, on a connection
// of its own.
class OwnWindow {
 public:
  explicit OwnWindow(const std::string& title) : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    id_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, id_, screen->root, 100, 100, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, "_NET_WM_PID"), nullptr);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    if (a) xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id_, a->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(a);
    xcb_map_window(c_, id_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  ~OwnWindow() { xcb_disconnect(c_); }
  std::uint64_t id() const { return id_; }

 private:
  xcb_connection_t* c_;
  xcb_window_t id_ = 0;
};

TEST(WindowSearch, FindsItsWindowWhereOthersComeAndGoWhereXdotoolFails) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start({800, 600})) << session.error();
  OwnWindow window("searched window");
  ASSERT_NE(window.id(), 0u);
  const testsupport::WindowQuery byTitle{0, "searched window", true};
  const testsupport::WindowQuery byPid{getpid(), "", true};
  // Shown once the window manager framed and mapped it.
  ASSERT_EQ(testsupport::waitForWindow(byTitle), window.id());

  testsupport::WindowChurn churn;
  ASSERT_TRUE(testsupport::waitUntil([&] { return churn.made() > 1000; }));
  // The churn is real: xdotool's walk meets a window gone before it reads it.
  int failed = 0;
  for (int i = 0; i < 20 && failed == 0; ++i)
    failed += testsupport::runTool("xdotool", {"search", "--onlyvisible", "--pid", std::to_string(getpid())}) != 0;
  EXPECT_GT(failed, 0) << "xdotool found the window 20 times beside the churn: it proves nothing";
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(testsupport::findWindows(byTitle), std::vector<std::uint64_t>{window.id()}) << i;
    ASSERT_EQ(testsupport::findWindows(byPid), std::vector<std::uint64_t>{window.id()}) << i;
  }
  EXPECT_EQ(testsupport::waitForWindow(byTitle, 1000), window.id());
  // Asked for what is not there, it answers none in its time.
  EXPECT_EQ(testsupport::waitForWindow({0, "no such window", false}, 200), 0u);
  EXPECT_TRUE(testsupport::findWindows({getpid() + 100000, "", false}).empty());
}

}  // namespace
