// The Qt-facing X11 functions on a private Xvfb desktop with openbox.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <memory>

#include "platform/qt/keep_on_top.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/tests/test_window.h"
#include "testsupport/x_session.h"

namespace {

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
    const int s = x11test::serverStackIndex(c, id), f = x11test::serverStackIndex(c, full.id());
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
