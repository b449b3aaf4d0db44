// A program the tests start on their private desktop finds no session bus and starts
// none. Without a bus address, a program's D-Bus library autolaunches a bus (a fork,
// then dbus-launch), and under the address sanitizer that forked child can wait for
// ever on an allocator lock; the desktop's environment rules the autolaunch out.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"

namespace {

TEST(XSession, AProgramOnTheDesktopForksNoSessionBusLauncher) {
  kbusd_test::TempHome home;
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), testsupport::kNoSessionBus);

  // The whiteboard's gallery, a Qt program that asks for the session bus as it
  // starts, under a tracer that records every program its processes run.
  const std::string trace = home.path() + "/trace";
  testsupport::ChildProcess traced;
  ASSERT_TRUE(traced.start("/usr/bin/strace",
                           {"-f", "-qq", "-e", "trace=execve", "-e", "signal=none", "-o", trace, "-E",
                            "QT_QPA_PLATFORM=xcb", FOLIOBOARD_GALLERY_PATH, "standalone"},
                           home.path() + "/gallery.out", home.path()));
  // Its window shows once its start, the bus connection's included, is behind it.
  const bool shown = testsupport::waitUntil(
      [] { return testsupport::frontWindow([](const auto& w) { return w.title == "SolvantaVexa-白板"; }).id != 0; },
      20000);
  const std::string ran = testsupport::readFile(trace);
  // Ended before the tracer, which then ends too (a killed tracer would leave it).
  const pid_t board = std::atoi(ran.c_str());
  if (board > 0) ::kill(board, SIGTERM);
  EXPECT_NE(traced.waitExit(10000), -1);
  ASSERT_TRUE(shown) << traced.output() << ran;
  EXPECT_NE(ran.find("execve(\"" FOLIOBOARD_GALLERY_PATH "\""), std::string::npos) << ran;
  EXPECT_EQ(ran.find("dbus-launch"), std::string::npos) << ran;
}

}  // namespace
