#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>

#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/fonts.h"

namespace {

TEST(DisplayInfo, WithoutApplicationAnswersTheDefaultScreen) {
  // No QGuiApplication exists yet in this test program's first test.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  auto* display = platform::DisplayInfo::instance();
  EXPECT_EQ(display->geometry(), QRect(0, 0, 1920, 1080));
  EXPECT_DOUBLE_EQ(display->logicalDpiX(), 96.0);
  EXPECT_DOUBLE_EQ(display->dpiScale(), 1.0);
}

TEST(DisplayInfo, FakeIsInstalledAndReportsChanges) {
  platform::FakeDisplayInfo fake(QRect(0, 0, 2880, 1620), 144);
  platform::DisplayInfo::install(&fake);
  QSignalSpy spy(&fake, &platform::DisplayInfo::changed);
  EXPECT_EQ(platform::DisplayInfo::instance(), &fake);
  EXPECT_DOUBLE_EQ(platform::DisplayInfo::instance()->dpiScale(), 1.5);
  fake.setAvailableGeometry(QRect(0, 0, 2880, 1560));
  fake.setGeometry(QRect(0, 0, 1366, 768));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(fake.availableGeometry(), QRect(0, 0, 1366, 768));  // work area follows
  platform::DisplayInfo::install(nullptr);
  EXPECT_NE(platform::DisplayInfo::instance(), &fake);
}

TEST(Fonts, ChineseFamiliesResolveToAnInstalledCjkFont) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  platform::make_dpi_aware();
  QGuiApplication app(argc, argv);
  const QString used = platform::substitute_cjk_fonts();
  ASSERT_FALSE(used.isEmpty()) << "no CJK font installed (fonts-wqy-microhei)";
  QFont font(QString::fromUtf8("Microsoft YaHei"));
  EXPECT_EQ(QFontInfo(font).family(), used);
  QFont song(QString::fromUtf8("宋体"));
  EXPECT_EQ(QFontInfo(song).family(), used);
}

}  // namespace

#include <QTimer>
#include <csignal>

#include "platform/qt/quit_on_signals.h"

namespace {

TEST(QuitOnSignals, TerminationEndsTheEventLoopWithZeroAfterTheCallback) {
  int argc = 1;
  char name[] = "platform_qt_tests";
  char* argv[] = {name, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  bool called = false;
  platform::quit_on_termination_signals([&] { called = true; });
  QTimer::singleShot(10, [] { raise(SIGTERM); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });  // bound
  EXPECT_EQ(app.exec(), 0);
  EXPECT_TRUE(called);
}

}  // namespace
