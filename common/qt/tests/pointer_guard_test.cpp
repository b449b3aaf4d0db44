// The program's guard of its windows, offscreen, with the pen, fingers and the mouse
// handed over as the window system hands them: a palm acts on no control while the pen
// is near (heard here or, through the watch, elsewhere on the screen), and a pen's or
// a finger's tap on a control never takes the mouse's drag on the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/x11/pen_watch.h"
#include "testsupport/window_input.h"

namespace {

// A page that takes the real mouse only, as the boards' views do: what it got.
class Page : public QWidget {
 public:
  using QWidget::QWidget;
  int presses = 0, moves = 0, releases = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->source() == Qt::MouseEventNotSynthesized) ++presses;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->source() == Qt::MouseEventNotSynthesized && e->buttons() == Qt::LeftButton) ++moves;
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->source() == Qt::MouseEventNotSynthesized) ++releases;
  }
};

class PointerGuardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pointer_guard_test";
    static char* argv[] = {name};
    // (Kept to the end: Qt's clean-up at exit runs after the style it would call.)
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
  }

  void SetUp() override {
    guard = PointerGuard::install();
    guard->setClock(&clock);
    auto fake = std::make_unique<platform::FakePenWatch>();
    elsewhere = fake.get();
    guard->setPenWatch(std::move(fake));
    window = std::make_unique<QWidget>();
    window->resize(600, 400);
    page = new Page(window.get());
    page->setGeometry(0, 0, 600, 300);
    button = new QPushButton(QStringLiteral("next"), window.get());
    button->setGeometry(10, 320, 100, 60);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    slider = new QSlider(Qt::Horizontal, window.get());
    slider->setGeometry(200, 320, 300, 60);
    slider->setRange(0, 100);
    edit = new QLineEdit(window.get());
    edit->setGeometry(520, 320, 70, 60);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    input = std::make_unique<testsupport::WindowInput>(window.get());
    // The pen of an earlier case off the tablet and long gone.
    input->penLeaves();
    clock.advance(10000);
  }

  void TearDown() override {
    input.reset();
    window.reset();
    guard->setPenWatch(nullptr);
    guard->setClock(nullptr);
  }

  void finger(Qt::TouchPointState state, QPoint at) { input->touch({{1, at, state}}); }
  // A finger's tap, or a short drag when `to` lies elsewhere.
  void touchTap(QPoint at, QPoint to) {
    finger(Qt::TouchPointPressed, at);
    for (int i = 1; i <= 4; ++i) finger(Qt::TouchPointMoved, at + (to - at) * i / 4);
    finger(Qt::TouchPointReleased, to);
  }
  void penTap(QPoint at, QPoint to) {
    input->pen(at, Qt::NoButton);
    input->pen(at, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) input->pen(at + (to - at) * i / 4, Qt::LeftButton);
    input->pen(to, Qt::NoButton);
  }
  void mouse(QEvent::Type type, QPoint at) {
    const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
    input->mouse(type, at, press || release ? Qt::LeftButton : Qt::NoButton, release ? Qt::NoButton : Qt::LeftButton);
  }

  QPoint buttonAt() const { return button->geometry().center(); }
  QPoint sliderStart() const { return slider->geometry().center() - QPoint(140, 0); }
  QPoint sliderEnd() const { return slider->geometry().center() + QPoint(140, 0); }

  platform::FakeClock clock{100000};
  platform::FakePenWatch* elsewhere = nullptr;
  PointerGuard* guard = nullptr;
  std::unique_ptr<QWidget> window;
  Page* page = nullptr;
  QPushButton* button = nullptr;
  QSlider* slider = nullptr;
  QLineEdit* edit = nullptr;
  int clicks = 0;
  std::unique_ptr<testsupport::WindowInput> input;
};

// A hand on the glass beside the pen presses no button and moves no slider, whether
// the pen writes or hovers in this program or anywhere else on the screen; with the
// pen away two seconds the same touches act, and so does the mouse after a palm.
TEST_F(PointerGuardTest, APalmActsOnNoControlWhileThePenIsNear) {
  struct Case {
    const char* pen;
    bool near;
  };
  for (const Case& c : {Case{"its tip down here, resting still", true}, Case{"hovering here 100 ms before", true},
                        Case{"heard elsewhere 100 ms before", true}, Case{"its tip down elsewhere", true},
                        Case{"away 2 s", false}}) {
    for (const bool onSlider : {false, true}) {
      SCOPED_TRACE(std::string(c.pen) + (onSlider ? ", the slider" : ", the button"));
      clock.advance(10000);
      const std::string pen = c.pen;
      elsewhere->state = {};
      if (pen == "its tip down here, resting still") {
        input->pen({300, 100}, Qt::LeftButton);
        clock.advance(2000);
      } else if (pen == "hovering here 100 ms before") {
        input->pen({300, 100}, Qt::NoButton);
        clock.advance(100);
      } else if (pen == "heard elsewhere 100 ms before") {
        elsewhere->state.lastMs = clock.now_ms() - 100;
      } else if (pen == "its tip down elsewhere") {
        elsewhere->state = {true, clock.now_ms() - 2000};
      } else {
        input->pen({300, 100}, Qt::NoButton);
        clock.advance(2000);
      }
      EXPECT_EQ(guard->penNear(), c.near);
      clicks = 0;
      slider->setValue(50);
      if (onSlider) touchTap(sliderStart(), sliderEnd());
      else touchTap(buttonAt(), buttonAt());
      EXPECT_EQ(onSlider ? slider->value() != 50 : clicks == 1, !c.near);
      input->pen({300, 100}, Qt::NoButton);
      input->penLeaves();
      // The mouse still works the control after a palm.
      clicks = 0;
      mouse(QEvent::MouseButtonPress, buttonAt());
      mouse(QEvent::MouseButtonRelease, buttonAt());
      EXPECT_EQ(clicks, 1) << "the mouse after the touch";
    }
  }
}

// A palm that lands while the pen is near stays refused to its end, also once the pen
// has gone; the next touch, with the pen away, acts.
TEST_F(PointerGuardTest, APalmStaysRefusedUpToItsEnd) {
  input->pen({300, 100}, Qt::NoButton);
  finger(Qt::TouchPointPressed, sliderStart());
  clock.advance(3000);
  for (int i = 1; i <= 4; ++i) finger(Qt::TouchPointMoved, sliderStart() + (sliderEnd() - sliderStart()) * i / 4);
  finger(Qt::TouchPointReleased, sliderEnd());
  EXPECT_EQ(slider->value(), 0);
  touchTap(sliderStart(), sliderEnd());
  EXPECT_GT(slider->value(), 80);
}

// While the mouse drags on the page, another pointer's tap on the button or its drag
// on the slider works the control, and the mouse's drag reaches the page whole, to its
// release; the next press of either works at once.
TEST_F(PointerGuardTest, ATapOnAControlLeavesTheMousesDragWhole) {
  for (const bool pen : {true, false}) {
    for (const bool onSlider : {false, true}) {
      SCOPED_TRACE(std::string(pen ? "the pen" : "a finger") + (onSlider ? " on the slider" : " on the button"));
      clock.advance(10000);
      page->presses = page->moves = page->releases = 0;
      clicks = 0;
      slider->setValue(0);
      mouse(QEvent::MouseButtonPress, {50, 100});
      for (int i = 1; i <= 10; ++i) mouse(QEvent::MouseMove, {50 + 20 * i, 100});
      const QPoint from = onSlider ? sliderStart() : buttonAt(), to = onSlider ? sliderEnd() : buttonAt();
      if (pen) penTap(from, to);
      else touchTap(from, to);
      for (int i = 11; i <= 20; ++i) mouse(QEvent::MouseMove, {50 + 20 * i, 100});
      mouse(QEvent::MouseButtonRelease, {450, 100});
      EXPECT_EQ(page->presses, 1);
      EXPECT_EQ(page->moves, 20) << "the mouse's motions after the tap went astray";
      EXPECT_EQ(page->releases, 1) << "the mouse's release went astray";
      EXPECT_EQ(onSlider ? slider->value() > 80 : clicks == 1, true) << "the control did not act";
      if (pen) input->penLeaves();
      // Nothing is left held: the mouse's next press on the button clicks it, and
      // its next drag on the page reaches the page.
      clicks = 0;
      mouse(QEvent::MouseButtonPress, buttonAt());
      mouse(QEvent::MouseButtonRelease, buttonAt());
      EXPECT_EQ(clicks, 1);
      mouse(QEvent::MouseButtonPress, {50, 200});
      mouse(QEvent::MouseMove, {80, 200});
      mouse(QEvent::MouseButtonRelease, {80, 200});
      EXPECT_EQ(page->presses, 2);
      EXPECT_EQ(page->releases, 2);
    }
  }
}

// The pen presses the button first and holds it while the mouse begins a drag on the
// page: the pen's lift clicks the button, and the mouse's drag goes on to its release.
TEST_F(PointerGuardTest, AControlHeldByThePenLeavesTheMousesDragLaterBegun) {
  input->pen(buttonAt(), Qt::NoButton);
  input->pen(buttonAt(), Qt::LeftButton);
  mouse(QEvent::MouseButtonPress, {50, 100});
  for (int i = 1; i <= 5; ++i) mouse(QEvent::MouseMove, {50 + 20 * i, 100});
  input->pen(buttonAt(), Qt::NoButton);
  for (int i = 6; i <= 10; ++i) mouse(QEvent::MouseMove, {50 + 20 * i, 100});
  mouse(QEvent::MouseButtonRelease, {250, 100});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(page->moves, 10);
  EXPECT_EQ(page->releases, 1);
}

// A finger alone works the controls as a mouse does: a tap clicks, a tap on a text
// field gives it the keyboard, two quick taps are a double-click.
TEST_F(PointerGuardTest, AFingerAloneWorksTheControlsAsTheMouseDoes) {
  touchTap(buttonAt(), buttonAt());
  EXPECT_EQ(clicks, 1);
  window->activateWindow();
  touchTap(edit->geometry().center(), edit->geometry().center());
  EXPECT_TRUE(edit->hasFocus());

  struct Doubles : QWidget {
    using QWidget::QWidget;
    int doubles = 0, presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubles; }
  };
  auto* target = new Doubles(window.get());
  target->setGeometry(300, 150, 100, 100);
  target->show();
  touchTap({350, 200}, {350, 200});
  touchTap({351, 200}, {351, 200});
  EXPECT_EQ(target->presses, 1);
  EXPECT_EQ(target->doubles, 1);
}

}  // namespace
