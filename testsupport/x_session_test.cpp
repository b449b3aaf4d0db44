#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "testsupport/x_session.h"

namespace {

bool selectionOwned(const char* name) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return false;
  auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
  auto* o = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a->atom), nullptr);
  const bool owned = o && o->owner != XCB_WINDOW_NONE;
  free(a);
  free(o);
  xcb_disconnect(c);
  return owned;
}

TEST(XSession, DesktopWithWindowManagerAndCompositorComesUpAndGoes) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start({800, 600, true, true})) << session.error();
  EXPECT_EQ(std::getenv("DISPLAY"), session.display());
  EXPECT_TRUE(selectionOwned("WM_S0"));
  EXPECT_TRUE(selectionOwned("_NET_WM_CM_S0"));
  session.stopCompositor();
  EXPECT_FALSE(selectionOwned("_NET_WM_CM_S0"));
  EXPECT_EQ(testsupport::runTool("xdotool", {"getmouselocation"}), 0);
  // Gone means this server ended: a client's connection to it breaks. Not that
  // nothing answers on its display number, which the next test's server may take.
  xcb_connection_t* client = xcb_connect(session.display().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(client));
  session.stop();
  free(xcb_get_input_focus_reply(client, xcb_get_input_focus(client), nullptr));
  EXPECT_TRUE(xcb_connection_has_error(client));
  xcb_disconnect(client);
}

}  // namespace
