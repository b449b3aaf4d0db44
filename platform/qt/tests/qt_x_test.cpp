// The Qt-facing X11 functions on a private Xvfb desktop with openbox.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <memory>

#include "platform/qt/keep_on_top.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/tests/child_window.h"
#include "testsupport/x_session.h"

namespace {

// The place of the root's child holding `w` in the server's stacking order (bottom 0).
int stackIndex(xcb_connection_t* c, xcb_window_t w) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (;;) {
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!r) return -1;
    const xcb_window_t parent = r->parent;
    free(r);
    if (parent == root) break;
    w = parent;
  }
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!r) return -1;
  int index = -1;
  for (int i = 0; i < xcb_query_tree_children_length(r); ++i)
    if (xcb_query_tree_children(r)[i] == w) index = i;
  free(r);
  return index;
}

bool waitWithEvents(const std::function<bool()>& ready, int timeout_ms = 3000) {
  return x11test::waitFor([&] {
    QCoreApplication::processEvents();
    return ready();
  }, timeout_ms);
}

TEST(QtOnX11, KeptWindowHoldsAboveAFullScreenWindowAndTheScreenIsGrabbed) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  static int argc = 1;
  static char name[] = "platform_qt_xtests";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");

  QWindow strip;
  strip.setGeometry(700, 900, 400, 60);
  ASSERT_TRUE(platform::keep_on_top(&strip));
  EXPECT_TRUE(strip.flags() & Qt::WindowStaysOnTopHint);
  strip.show();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto id = static_cast<xcb_window_t>(strip.winId());

  x11test::ChildWindow full;
  ASSERT_NE(full.start("FullClass", "full", "fullscreen"), 0u);
  EXPECT_TRUE(waitWithEvents([&] {
    const int s = stackIndex(c, id), f = stackIndex(c, full.id());
    return s >= 0 && f >= 0 && s > f;
  }));

  // The grab shows the full-screen window's white, and the strip (never painted,
  // black) over it.
  QImage shot;
  EXPECT_TRUE(waitWithEvents([&] {
    shot = platform::ScreenGrabber::instance()->grab();
    return shot.size() == QSize(1920, 1080) && QColor(shot.pixel(200, 200)) == Qt::white;
  }));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(QColor(shot.pixel(900, 930)), QColor(Qt::black));
  xcb_disconnect(c);
}

TEST(ScreenGrabber, FakeIsUsedWhileInstalled) {
  platform::FakeScreenGrabber fake(QImage(4, 3, QImage::Format_ARGB32));
  platform::ScreenGrabber::install(&fake);
  EXPECT_EQ(platform::ScreenGrabber::instance()->grab().size(), QSize(4, 3));
  EXPECT_EQ(fake.grabs(), 1);
  platform::ScreenGrabber::install(nullptr);
  EXPECT_NE(platform::ScreenGrabber::instance(), &fake);
}

}  // namespace
