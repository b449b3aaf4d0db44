// The owner of a stroke under way, offscreen: when a stroke whose lift cannot come
// ends by itself, that the mouse is never refused for long, and that the pen comes
// before a hand on the glass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTabletEvent>
#include <QTest>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <vector>

#include "common/qt/pointer_guard.h"
#include "common/qt/pointer_owner.h"
#include "testsupport/window_input.h"

namespace {

using Pointer = PointerOwner::Pointer;

class PointerOwnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pointer_owner_test";
    static char* argv[] = {name};
    static QApplication app(argc, argv);
  }

  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    surface = new QWidget(window.get());
    surface->resize(400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // What the surface's stroke ended or was withdrawn with: the owner it still had then.
    // The pen of an earlier case (the program's guard hears it for every surface) gone.
    ASSERT_TRUE(testsupport::WindowInput(window.get()).penAway());
    owner = std::make_unique<PointerOwner>(
        surface, [this] { ended.push_back(owner->owner()); }, [this] { withdrawn.push_back(owner->owner()); });
  }

  std::unique_ptr<QWidget> window;
  QWidget* surface = nullptr;
  std::vector<Pointer> ended;
  std::vector<Pointer> withdrawn;
  std::unique_ptr<PointerOwner> owner;
};

TEST_F(PointerOwnerTest, AnotherPointerIsRefusedWhileTheOwnerIsHeardFromAndTakesOverOnceItFallsSilent) {
  ASSERT_TRUE(owner->press(Pointer::Pen));
  EXPECT_FALSE(owner->press(Pointer::Mouse));
  EXPECT_FALSE(owner->owns(Pointer::Mouse));
  // The pen keeps moving: never silent for long.
  for (int i = 0; i < 3; ++i) {
    QTest::qWait(PointerOwner::kSilentMs / 2);
    EXPECT_TRUE(owner->owns(Pointer::Pen));
    EXPECT_FALSE(owner->press(Pointer::Finger)) << i;
  }
  EXPECT_TRUE(ended.empty());
  // Silent for a second: a pen held still on the glass, which a finger never takes
  // from; the mouse's press ends its stroke where it was and is its own.
  QTest::qWait(PointerOwner::kSilentMs + 50);
  EXPECT_FALSE(owner->press(Pointer::Finger));
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(owner->press(Pointer::Mouse));
  EXPECT_EQ(ended, std::vector<Pointer>{Pointer::Pen});
  EXPECT_EQ(owner->owner(), Pointer::Mouse);
  EXPECT_FALSE(owner->owns(Pointer::Pen));
  // The mouse silent in turn: the finger's press is its own.
  QTest::qWait(PointerOwner::kSilentMs + 50);
  EXPECT_TRUE(owner->press(Pointer::Finger));
  EXPECT_EQ(ended, (std::vector<Pointer>{Pointer::Pen, Pointer::Mouse}));
  EXPECT_TRUE(withdrawn.empty());
}

// A touch is a palm while the pen's tip is down anywhere in the program, and for
// kPalmMs after any event of the pen's, hovering too; the pen coming down while a
// touch owns withdraws the touch's stroke at once, heard from or not.
TEST_F(PointerOwnerTest, ATouchNearThePenIsAPalmAndThePenTakesATouchsStroke) {
  testsupport::WindowInput pen(window.get());  // (heard by the owner itself: the surface never calls it)
  const auto penAway = [] { QTest::qWait(PointerGuard::kPalmMs + 100); };
  ASSERT_TRUE(owner->press(Pointer::Finger)) << "no pen heard yet";
  EXPECT_TRUE(owner->owns(Pointer::Finger));
  EXPECT_TRUE(owner->press(Pointer::Pen));
  EXPECT_EQ(withdrawn, std::vector<Pointer>{Pointer::Finger});
  EXPECT_TRUE(ended.empty());
  EXPECT_FALSE(owner->owns(Pointer::Finger));
  owner->lift();
  EXPECT_FALSE(owner->press(Pointer::Finger)) << "right after the pen's lift";

  penAway();
  pen.pen({10, 10}, Qt::NoButton);
  EXPECT_TRUE(owner->penNear());
  EXPECT_FALSE(owner->press(Pointer::Finger)) << "while the pen hovers";
  penAway();
  pen.pen({10, 10}, Qt::LeftButton);  // down beside the surface, and held still
  penAway();
  EXPECT_FALSE(owner->press(Pointer::Finger)) << "while the pen's tip is down";
  pen.pen({10, 10}, Qt::NoButton);
  penAway();
  EXPECT_FALSE(owner->penNear());
  EXPECT_TRUE(owner->press(Pointer::Finger)) << "with the pen away";
  EXPECT_EQ(withdrawn.size(), 1u);
  EXPECT_TRUE(ended.empty());
}

// Whatever takes the lift away ends the stroke once, and only the surface's own
// news does: another widget hidden, or the pen leaving while the mouse owns, ends nothing.
TEST_F(PointerOwnerTest, AStrokeWhoseLiftCannotComeEndsByItself) {
  QWidget other(window.get());
  other.show();
  struct Case {
    const char* what;
    Pointer pointer;
    bool ends;
  };
  for (const Case& c : {Case{"another widget hidden", Pointer::Mouse, false},
                        Case{"the surface hidden", Pointer::Mouse, true},
                        Case{"a modal dialog over the window", Pointer::Finger, true},
                        Case{"a menu opened", Pointer::Pen, true},
                        Case{"the pen out of proximity", Pointer::Pen, true},
                        Case{"the pen out of proximity while the mouse owns", Pointer::Mouse, false}}) {
    SCOPED_TRACE(c.what);
    ended.clear();
    surface->show();
    other.show();
    ASSERT_TRUE(owner->press(c.pointer));
    const std::string what = c.what;
    std::unique_ptr<QWidget> dialog;
    if (what == "another widget hidden") {
      other.hide();
    } else if (what == "the surface hidden") {
      surface->hide();
    } else if (what == "a modal dialog over the window") {
      auto modal = std::make_unique<QDialog>();
      modal->setModal(true);
      modal->show();
      dialog = std::move(modal);
    } else if (what == "a menu opened") {
      auto menu = std::make_unique<QMenu>();
      menu->addAction("an action");
      menu->popup(QPoint(10, 10));
      dialog = std::move(menu);
    } else {
      QWindowSystemInterface::handleTabletLeaveProximityEvent(0, QTabletEvent::Stylus, QTabletEvent::Pen, 1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, c.ends ? std::vector<Pointer>{c.pointer} : std::vector<Pointer>{});
    EXPECT_EQ(owner->owner(), c.ends ? Pointer::None : c.pointer);
    dialog.reset();
    owner->letGo();
  }
}

}  // namespace
