// The program's guard on a private X desktop (Xvfb and openbox), this process on Qt's
// X plugin: the pen (the server's second pointer, which Qt takes for a tablet's) over
// another program's window is heard here through the X server, so a palm on this
// program's button does nothing; half a second after the pen went, the touch is a
// finger again and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/qt/pointer_guard.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/x11/tests/child_window.h"
#include "testsupport/screen_probe.h"
#include "testsupport/window_input.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

testsupport::XSession* g_display = nullptr;
QApplication* g_app = nullptr;

// The desktop and this process's application object on it, for the whole program.
class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static testsupport::XSession display;
    if (!display.start()) {
      error_ = display.error();
      return;
    }
    g_display = &display;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "cm_pointer_guard_xtests";
    static char* argv[] = {name, nullptr};
    platform::make_dpi_aware();
    g_app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
    if (g_display) g_display->stop();
  }
  std::string error_;
};

XEnvironment* const g_environment =
    static_cast<XEnvironment*>(::testing::AddGlobalTestEnvironment(new XEnvironment));

// Counts the tablet events that reach this process: the pen is heard here only
// through the server's watch, never through a window of this process.
class TabletEvents : public QObject {
 public:
  int seen = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::TabletEnterProximity:
      case QEvent::TabletLeaveProximity: ++seen; break;
      default: break;
    }
    return false;
  }
};

class PenHeardAcrossPrograms : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_app) << "no X desktop: " << g_environment->error_;
    guard = PointerGuard::install();
    // The system's clock and the X watch, as a program has them.
    guard->setClock(nullptr);
    ASSERT_TRUE(pen.ok()) << pen.error();
    g_app->installEventFilter(&tablet);
    window = std::make_unique<QWidget>();
    window->setGeometry(1400, 700, 300, 200);
    button = new QPushButton(QStringLiteral("next"), window.get());
    button->setGeometry(50, 50, 200, 100);
    QObject::connect(button, &QPushButton::pressed, [this] { ++presses; });
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    input = std::make_unique<testsupport::WindowInput>(window.get());
    ASSERT_NE(other.start("PenPage", "another program's page"), 0u);
    // Shown where the window manager put it, its middle not under this process's window.
    ASSERT_TRUE(x11test::waitFor([&] {
      const testsupport::ScreenRect r = testsupport::windowRect(other.id());
      otherMiddle = QPoint(r.centreX(), r.centreY());
      return r.width > 0 && testsupport::topWindowAt(r.centreX(), r.centreY()).id == other.id();
    })) << "the other program's window is not shown";
    // The pen of an earlier case gone for longer than a palm's half second.
    ASSERT_TRUE(x11test::waitFor([&] { return !guard->penNear(); }, 2000)) << "the pen near before the case";
  }

  void TearDown() override {
    g_app->removeEventFilter(&tablet);
    input.reset();
    window.reset();
    other.stop();
    x11test::managerCaughtUp();
  }

  // A palm's tap on the button: a touch sequence that begins and ends there.
  void palm() {
    const QPoint at = button->geometry().center();
    input->touch({{1, at, Qt::TouchPointPressed}});
    input->touch({{1, at + QPoint(3, 2), Qt::TouchPointMoved}});
    input->touch({{1, at + QPoint(3, 2), Qt::TouchPointReleased}});
  }

  PointerGuard* guard = nullptr;
  testsupport::XTestInput pen{testsupport::XTestInput::Pointer::Pen};
  TabletEvents tablet;
  std::unique_ptr<QWidget> window;
  QPushButton* button = nullptr;
  int presses = 0, clicks = 0;
  std::unique_ptr<testsupport::WindowInput> input;
  x11test::ChildWindow other;
  QPoint otherMiddle;  // on the screen
};

// The pen hovers over another program's window (false), or presses there and rests
// still on the glass longer than a palm's half second (true): this program's check
// says near at once, and a palm on its button neither presses nor clicks it; 0.6 s
// after the pen went still (after its lift) the check says away and the same touch
// clicks once.
TEST_P(PenHeardAcrossPrograms, APalmOnThisProgramsButtonDoesNothingWhileThePenIsNearThere) {
  const bool tipDown = GetParam();
  const int x = otherMiddle.x(), y = otherMiddle.y();
  for (int i = 0; i <= 4; ++i) pen.move(x - 40 + 20 * i, y);
  pen.sync();
  if (tipDown) {
    pen.press();
    pen.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  EXPECT_TRUE(guard->penNear()) << "the pen over another program's window unheard";
  palm();
  EXPECT_EQ(presses, 0) << "a palm pressed the button while the pen was near";
  EXPECT_EQ(clicks, 0) << "a palm clicked the button while the pen was near";
  if (tipDown) {
    pen.release();
    EXPECT_TRUE(guard->penNear()) << "the pen's lift unheard";
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(guard->penNear()) << "the pen still near 0.6 s after it went still";
  presses = clicks = 0;
  palm();
  EXPECT_EQ(clicks, 1) << "a finger with the pen away did not click the button";
  EXPECT_EQ(tablet.seen, 0) << "the pen's events reached this program's window";
}

INSTANTIATE_TEST_SUITE_P(PointerGuardOnX, PenHeardAcrossPrograms, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "TipRestingDown" : "Hovering");
                         });

}  // namespace
