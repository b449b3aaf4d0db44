// The Qt-facing X11 functions on a private Xvfb desktop with openbox.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <fstream>
#include <memory>
#include <string>

#include "platform/qt/dpi_awareness.h"
#include "platform/qt/draw_without_gl.h"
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
  platform::make_dpi_aware();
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

bool glDriverMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("_dri.so") != std::string::npos || line.find("libLLVM") != std::string::npos) return true;
  return false;
}

// A window of the kind widgets make (raster, able to take GL children) shows with no
// GL driver in the process, and the programs this one starts get Qt's default.
TEST(QtOnX11, WithoutGlAWidgetKindOfWindowLoadsNoGlDriver) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  qunsetenv("QT_XCB_GL_INTEGRATION");
  platform::draw_without_gl();
  EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");
  static int argc = 1;
  static char name[] = "platform_qt_xtests";
  static char* argv[] = {name, nullptr};
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"));

  QWindow window;
  window.setSurfaceType(QSurface::RasterGLSurface);
  window.setGeometry(100, 100, 300, 200);
  window.show();
  EXPECT_TRUE(waitWithEvents([&] { return window.isExposed(); }));
  EXPECT_FALSE(glDriverMapped());
  QOpenGLContext context;
  EXPECT_FALSE(context.create());
  EXPECT_FALSE(glDriverMapped());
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
