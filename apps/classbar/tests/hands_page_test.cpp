// The real toolbar page and its desktop ink offscreen, with the program's guard on its
// pointers (installed with the application, as the toolbar's main installs it) and
// the pen, fingers and the mouse handed over as the window system hands them: a palm
// works no control of the strip or of a dialog while the pen is near, and another
// pointer's tap on the strip or in a dialog leaves the mouse's stroke or slide whole.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUndoStack>

#include <memory>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/tests/page_support.h"
#include "board/canvas/tests/fake_engine.h"
#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/x11/pen_watch.h"
#include "testsupport/window_input.h"

using namespace tbtest;

namespace {

DrawManager& dm() { return DrawManager::instance(); }
DrawScene* desktopPage() { return dm().currentSceneSet()->currentScene(); }

QPoint centre(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool hasUsage(size_t since, const std::string& eventId) {
  const std::vector<Sent> all = queued();
  for (size_t i = since; i < all.size(); ++i)
    if (all[i].topic == kUsageTopic && all[i].data.find("\"" + eventId + "\"") != std::string::npos) return true;
  return false;
}

class HandsOnThePage : public ::testing::Test {
 protected:
  void SetUp() override {
    pageApp();  // (with the guard)
    guard = PointerGuard::install();
    guard->setClock(&clock);
    auto watch = std::make_unique<platform::FakePenWatch>();
    elsewhere = watch.get();
    guard->setPenWatch(std::move(watch));
    fresh();
    window = dm().drawWindow();
    ASSERT_TRUE(window);
    window->setInputSink([this](const DrawInput& input) {
      sent.push_back(input);
      dm().onMouseInput(input);
    });
    ink = std::make_unique<testsupport::WindowInput>(window->graphicsView()->viewport());
    strip = std::make_unique<testsupport::WindowInput>(page->root);
  }

  void TearDown() override {
    dialogInput.reset();
    strip.reset();
    ink.reset();
    window->setInputSink([](const DrawInput& input) { dm().onMouseInput(input); });
    guard->setPenWatch(nullptr);
    guard->setClock(nullptr);
    dm().clear("", true);
    dm().engine() = BeautifyEngine();
  }

  // The page as at start, the desktop in front with its pages empty and `tool` taken,
  // the fake engine's instance, and the pen of an earlier case off the tablet and long gone.
  void fresh(const char* tool = "pen") {
    page.reset();
    page = std::make_unique<FreshPage>();
    ASSERT_TRUE(page->root);
    dm().engine() = BeautifyEngine();
    dm().initEngine();
    QCoreApplication::postEvent(&WndController::instance(), new CtrlWndChangedEvent(32, 0, "桌面", "desktop"));
    settle();
    dm().clear("", true);
    WndController::instance().switchTools(tool);
    settle();
    if (ink) ink->penLeaves();
    elsewhere->state = {};
    clock.advance(10000);
    sent.clear();
    mark = queued().size();
  }

  QQuickWindow* root() const { return page->root; }
  QQuickItem* stripItem(const char* name) {
    auto* tab = root()->findChild<QQuickWindow*>("topWindow");
    QQuickItem* found = item(root(), name);
    return found ? found : item(tab, name);
  }
  // Opens the dialog of the tool taken (a press on its button again), for its input.
  QQuickWindow* openToolDialog(const char* button) {
    const QPoint at = centre(item(root(), button));
    strip->mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    strip->mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(waitUntil([&] { return openDialog(root()) && openDialog(root())->isVisible(); }));
    QQuickWindow* dlg = openDialog(root());
    if (dlg) dialogInput = std::make_unique<testsupport::WindowInput>(static_cast<QWindow*>(dlg));
    return dlg;
  }

  // The mouse on the ink: a press at x along y 400 of the screen, a motion, a release.
  void mouse(QEvent::Type type, int x) {
    const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
    ink->mouse(type, {x, 400}, press || release ? Qt::LeftButton : Qt::NoButton,
               release ? Qt::NoButton : Qt::LeftButton);
  }
  void mouseStroke(int from, int to) {
    mouse(QEvent::MouseButtonPress, from);
    for (int x = from + 20; x <= to; x += 20) mouse(QEvent::MouseMove, x);
    mouse(QEvent::MouseButtonRelease, to);
  }
  // One finger of `input` from `from` to `to` in `steps` motions.
  static void touch(testsupport::WindowInput& input, QPoint from, QPoint to, int steps = 1) {
    input.touch({{1, from, Qt::TouchPointPressed}});
    for (int i = 1; i <= steps; ++i) input.touch({{1, from + (to - from) * i / steps, Qt::TouchPointMoved}});
    input.touch({{1, to, Qt::TouchPointReleased}});
  }

  // The page's x of the ink window's.
  int sceneX(int x) const { return qRound(window->graphicsView()->mapToScene(QPoint(x, 400)).x()); }
  // (kind, x) of what the ink window sent the manager.
  std::vector<std::pair<int, int>> sentKinds() const {
    std::vector<std::pair<int, int>> out;
    for (const DrawInput& input : sent) out.emplace_back(input.kind, qRound(input.pos.x()));
    return out;
  }

  FakeEngine engine;  // installed before SetUp runs
  std::unique_ptr<FreshPage> page;
  // The guard's, for the whole program: what an earlier case heard lies in the past.
  static inline platform::FakeClock clock{100000};
  platform::FakePenWatch* elsewhere = nullptr;
  PointerGuard* guard = nullptr;
  DrawWindow* window = nullptr;
  std::unique_ptr<testsupport::WindowInput> ink, strip, dialogInput;
  std::vector<DrawInput> sent;
  size_t mark = 0;
};

// A hand on the glass beside the pen works nothing of the toolbar, a button of the
// strip, its fold or a control of an open dialog, whether the pen writes on the
// desktop ink, hovered over it a moment ago or was heard elsewhere on the screen; with
// the pen away two seconds the same touch acts.
TEST_F(HandsOnThePage, APalmWorksNoControlWhileThePenIsNear) {
  enum Pen { kDownOnTheInk, kHoveredOverTheInk, kHeardElsewhere, kAway };
  const char* penNames[] = {"its tip down on the ink", "hovering over the ink 100 ms before",
                            "heard elsewhere 100 ms before", "away 2 s"};
  enum Control { kPenButton, kEraserButton, kUndo, kFold, kColour, kSlideToClear };
  const char* controlNames[] = {"the pen button", "the eraser button", "undo", "the fold",
                                "a colour of the pen dialog", "the eraser dialog's slide-to-clear"};
  const QPoint penAt(700, 560);  // away from the mouse's ink
  for (const Pen pen : {kDownOnTheInk, kHoveredOverTheInk, kHeardElsewhere, kAway}) {
    for (const Control control : {kPenButton, kEraserButton, kUndo, kFold, kColour, kSlideToClear}) {
      SCOPED_TRACE(std::string(penNames[pen]) + ", " + controlNames[control]);
      fresh(control == kPenButton || control == kSlideToClear ? "eraser" : "pen");
      if (control == kUndo || control == kSlideToClear) {
        WndController::instance().switchTools("pen");
        mouseStroke(100, 400);
        WndController::instance().switchTools(control == kUndo ? "pen" : "eraser");
        ASSERT_EQ(desktopPage()->undoStack()->index(), 1);
      }
      if (pen == kDownOnTheInk) {
        ink->pen(penAt, Qt::NoButton);
        ink->pen(penAt, Qt::LeftButton);
        ink->pen(penAt + QPoint(5, 0), Qt::LeftButton);
      } else if (pen == kHoveredOverTheInk || pen == kAway) {
        ink->pen(penAt, Qt::NoButton);
      } else {
        elsewhere->state.lastMs = clock.now_ms();
      }
      QQuickWindow* dlg = nullptr;
      if (control == kColour) dlg = openToolDialog("btnPen");
      if (control == kSlideToClear) dlg = openToolDialog("btnEraser");
      if ((control == kColour || control == kSlideToClear) && !dlg) continue;
      clock.advance(pen == kAway ? 2000 : 100);
      mark = queued().size();

      switch (control) {
        case kPenButton: touch(*strip, centre(stripItem("btnPen")), centre(stripItem("btnPen"))); break;
        case kEraserButton: touch(*strip, centre(stripItem("btnEraser")), centre(stripItem("btnEraser"))); break;
        case kUndo: touch(*strip, centre(stripItem("btnUndo")), centre(stripItem("btnUndo"))); break;
        case kFold: {
          testsupport::WindowInput tab(root()->findChild<QQuickWindow*>("topWindow"));
          touch(tab, centre(stripItem("foldArea")), centre(stripItem("foldArea")));
          break;
        }
        case kColour: touch(*dialogInput, centre(item(dlg, "ff8b00")), centre(item(dlg, "ff8b00"))); break;
        case kSlideToClear: {
          QQuickItem* track = item(dlg, "slideClear");
          const QPoint end = track->mapToScene(QPointF(track->width() - 2, track->height() / 2)).toPoint();
          touch(*dialogInput, centre(item(dlg, "slideKnob")), end, 10);
          break;
        }
      }
      if (pen == kDownOnTheInk) ink->pen(penAt + QPoint(5, 0), Qt::NoButton);  // a lift without a motion
      settle();
      const bool acted = control == kPenButton      ? dm().currentDrawMode() == 1
                         : control == kEraserButton ? dm().currentDrawMode() == 2
                         : control == kUndo         ? desktopPage()->undoStack()->canRedo()
                         : control == kFold         ? !root()->property("unfolded").toBool()
                         : control == kColour       ? hasUsage(mark, "0000009A")
                                                    : desktopPage()->inkItems().isEmpty();
      EXPECT_EQ(acted, pen == kAway);
      EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
    }
  }
}

// While the mouse draws on the ink, a pen's or a finger's tap on the strip works the
// button and leaves the mouse's stroke to the mouse up to its release, but for what
// the button does by the toolbar's rule: a change of tool ends the stroke there (the
// mouse draws no more until it lifts), an undo ends it and takes it back (the mouse
// moving on draws a stroke of its own). Nothing is left owned: the pen's next stroke
// draws.
TEST_F(HandsOnThePage, ATapOnTheStripLeavesTheMousesStrokeWhole) {
  enum Button { kFold, kPenButton, kEraserButton, kUndo };
  const char* buttonNames[] = {"the fold", "the pen button (its dialog opens)", "the eraser button", "undo"};
  for (const bool pen : {true, false}) {
    for (const Button button : {kFold, kPenButton, kEraserButton, kUndo}) {
      SCOPED_TRACE(std::string(pen ? "the pen" : "a finger") + " taps " + buttonNames[button]);
      fresh("pen");
      mouse(QEvent::MouseButtonPress, 100);
      for (int x = 120; x <= 300; x += 20) mouse(QEvent::MouseMove, x);
      QQuickItem* target = stripItem(button == kFold        ? "foldArea"
                                     : button == kPenButton ? "btnPen"
                                     : button == kEraserButton ? "btnEraser"
                                                               : "btnUndo");
      if (button == kFold) {
        testsupport::WindowInput tab(root()->findChild<QQuickWindow*>("topWindow"));
        if (pen) tab.penTap(centre(target));
        else touch(tab, centre(target), centre(target));
        if (pen) tab.penLeaves();
      } else {
        if (pen) strip->penTap(centre(target));
        else touch(*strip, centre(target), centre(target));
        if (pen) strip->penLeaves();
      }
      settle();
      for (int x = 320; x <= 500; x += 20) mouse(QEvent::MouseMove, x);
      mouse(QEvent::MouseButtonRelease, 500);
      settle();

      std::vector<std::pair<int, int>> expected{{DrawInput::kPress, sceneX(100)}};
      for (int x = 120; x <= 300; x += 20) expected.emplace_back(DrawInput::kMove, sceneX(x));
      if (button != kEraserButton)
        for (int x = 320; x <= 500; x += 20) expected.emplace_back(DrawInput::kMove, sceneX(x));
      expected.emplace_back(DrawInput::kRelease, sceneX(500));
      EXPECT_EQ(sentKinds(), expected);

      DrawScene* page = desktopPage();
      ASSERT_EQ(page->inkItems().size() > 0, true) << "no ink";
      QRectF inked;
      for (QGraphicsPathItem* i : page->inkItems()) inked |= i->sceneBoundingRect();
      switch (button) {
        case kFold:
          EXPECT_FALSE(root()->property("unfolded").toBool());
          break;
        case kPenButton:
          EXPECT_TRUE(waitUntil([&] { return openDialog(root()) && openDialog(root())->isVisible(); }));
          break;
        case kEraserButton:
          EXPECT_EQ(dm().currentDrawMode(), 2);
          break;
        case kUndo:
          break;
      }
      // The ink: the whole stroke; up to the tap for a change of tool; after it for an undo.
      const int left = button == kUndo ? 320 : 100, right = button == kEraserButton ? 300 : 500;
      EXPECT_EQ(page->undoStack()->count(), 1);
      EXPECT_NEAR(inked.left(), sceneX(left), 8);
      EXPECT_NEAR(inked.right(), sceneX(right), 8);

      // Nothing is owned: the pen's stroke on the ink reaches the manager whole.
      sent.clear();
      clock.advance(10000);
      const QPoint at(600, 500);
      ink->pen(at, Qt::NoButton);
      ink->pen(at, Qt::LeftButton);
      ink->pen(at + QPoint(40, 0), Qt::LeftButton);
      ink->pen(at + QPoint(40, 0), Qt::NoButton);
      ink->penLeaves();
      EXPECT_EQ(sentKinds(), (std::vector<std::pair<int, int>>{{DrawInput::kPress, sceneX(600)},
                                                               {DrawInput::kMove, sceneX(640)},
                                                               {DrawInput::kRelease, sceneX(640)}}));
      EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
    }
  }
}

// One pointer slides the eraser dialog's slide-to-clear to its end while another taps
// the dialog beside it: the slide stays where its pointer has it and goes on to its
// release, which clears the page.
TEST_F(HandsOnThePage, ATapInTheDialogLeavesAnotherPointersSlideWhole) {
  enum Pointer { kMouse, kPen, kFinger };
  const char* sliders[] = {"the mouse", "the pen", "a finger"};
  const char* others[] = {"the mouse taps", "the pen taps", "a finger taps"};
  for (const auto& [sliding, tapping] :
       {std::pair{kMouse, kPen}, {kMouse, kFinger}, {kPen, kMouse}, {kFinger, kMouse}}) {
    SCOPED_TRACE(std::string(others[tapping]) + " while " + sliders[sliding] + " slides");
    fresh("pen");
    mouseStroke(100, 400);
    WndController::instance().switchTools("eraser");
    QQuickWindow* dlg = openToolDialog("btnEraser");
    ASSERT_TRUE(dlg);
    testsupport::WindowInput& input = *dialogInput;
    QQuickItem* track = item(dlg, "slideClear");
    const QPoint start = centre(item(dlg, "slideKnob"));
    const QPoint end = track->mapToScene(QPointF(track->width() - 2, track->height() / 2)).toPoint();
    const QPoint beside = centre(item(dlg, "dlgTitle"));
    const auto slide = [&](QEvent::Type type, QPoint at) {
      if (sliding == kMouse) {
        const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
        input.mouse(type, at, press || release ? Qt::LeftButton : Qt::NoButton, release ? Qt::NoButton : Qt::LeftButton);
      } else if (sliding == kPen) {
        if (type == QEvent::MouseButtonPress) input.pen(at, Qt::NoButton);
        input.pen(at, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
      } else {
        input.touch({{1, at, type == QEvent::MouseButtonPress ? Qt::TouchPointPressed
                              : type == QEvent::MouseMove    ? Qt::TouchPointMoved
                                                             : Qt::TouchPointReleased}});
      }
    };
    // A window of Qt Quick's hands a finger's motions on at its next frame.
    const auto nextFrame = [&] {
      QSignalSpy swapped(dlg, &QQuickWindow::frameSwapped);
      dlg->update();
      return swapped.wait(5000);
    };
    slide(QEvent::MouseButtonPress, start);
    for (int i = 1; i <= 5; ++i) slide(QEvent::MouseMove, start + (end - start) * i / 10);
    ASSERT_TRUE(nextFrame());
    const int halfway = track->property("value").toInt();
    ASSERT_GT(halfway, 1);
    if (tapping == kPen) {
      input.penTap(beside);
    } else if (tapping == kFinger) {
      touch(input, beside, beside);
    } else {
      input.mouse(QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
      input.mouse(QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
    }
    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(track->property("value").toInt(), halfway) << "the slide moved";
    for (int i = 6; i <= 10; ++i) slide(QEvent::MouseMove, start + (end - start) * i / 10);
    slide(QEvent::MouseButtonRelease, end);
    if (sliding == kPen || tapping == kPen) input.penLeaves();
    settle();
    EXPECT_TRUE(desktopPage()->inkItems().isEmpty()) << "the slide did not clear";
    EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
  }
}

}  // namespace
