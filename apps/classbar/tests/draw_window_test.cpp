// The drawing window offscreen: which mouse events become drawing input, the
// pass-through state (input region, page background), display changes, and what the
// window shows without a compositing manager (ink only, or the frozen desktop).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <functional>

#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/input_shape.h"
#include "platform/x11/visible_shape.h"
#include "testsupport/window_input.h"

namespace {

// Counts the mouse presses the page receives: the window let the event through
// to the view.
class PressCounter : public QObject {
 public:
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::GraphicsSceneMousePress) ++presses;
    return false;
  }
};

class DrawWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "classbar_draw_window_test";
    static char* argv[] = {name};
    platform::make_dpi_aware();
    app = new QApplication(argc, argv);
  }
  // The application ends before the program's static destructors: Qt's per-thread
  // objects (the animation timer the window's widgets start) are freed with it only
  // while Qt's own statics still exist.
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }

  void SetUp() override {
    // The program's guard tells a palm by the pen's last event, whichever case heard
    // it: on a clock of the case's own, the pen of an earlier case is long gone.
    PointerGuard::install()->setClock(&clock);
    clock.advance(10000);
    platform::DisplayInfo::install(&display);
    platform::ScreenGrabber::install(&grabber);
    window = std::make_unique<DrawWindow>();
    window->setInputSink([this](const DrawInput& input) { inputs.push_back(input); });
    page.setSceneRect(QRectF(display.geometry()));
    page.installEventFilter(&pressCounter);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override {
    window.reset();
    PointerGuard::install()->setClock(nullptr);
    platform::ScreenGrabber::install(nullptr);
    platform::DisplayInfo::install(nullptr);
  }

  QWidget* viewport() { return window->graphicsView()->viewport(); }
  // With a compositor, a page on the view and a drawing tool: the window takes input.
  void takeInput() {
    window->setCompositing(true);
    window->graphicsView()->setScene(&page);
    window->setPassThrough(false);
  }
  // The page's x of the viewport's.
  int sceneX(int x) { return qRound(window->graphicsView()->mapToScene(QPoint(x, 100)).x()); }

  void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos) {
    QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &event);
  }

  // The last visible shape set on the window.
  platform::RecordingVisibleShape::Call lastShape() {
    platform::RecordingVisibleShape::Call call{};
    EXPECT_TRUE(shapes.last(window->winId(), &call));
    return call;
  }

  // The guard's, for the whole program: the pen's last event, heard in an earlier
  // case, lies in the past of every later one.
  static inline platform::FakeClock clock{100000};
  platform::FakeDisplayInfo display{QRect(0, 0, 1280, 800)};
  platform::FakeScreenGrabber grabber;
  platform::RecordingInputShape inputShape;
  platform::RecordingVisibleShape shapes;
  std::unique_ptr<DrawWindow> window;
  QGraphicsScene page;
  PressCounter pressCounter;
  std::vector<DrawInput> inputs;
  static QApplication* app;
};

QApplication* DrawWindowTest::app = nullptr;

TEST_F(DrawWindowTest, LeftButtonStrokesReachTheManagerAndAnyReleaseEndsThem) {
  takeInput();
  const auto press = QEvent::MouseButtonPress, release = QEvent::MouseButtonRelease,
             move = QEvent::MouseMove;

  mouse(move, Qt::NoButton, Qt::NoButton, {5, 5});                   // nothing held
  mouse(press, Qt::RightButton, Qt::RightButton, {6, 6});            // draws nothing
  mouse(move, Qt::NoButton, Qt::RightButton, {7, 7});                // right held only
  mouse(release, Qt::RightButton, Qt::NoButton, {8, 8});             // release: 3
  mouse(press, Qt::LeftButton, Qt::LeftButton, {100, 200});          // 1
  mouse(move, Qt::NoButton, Qt::LeftButton, {110, 210});             // 5
  mouse(release, Qt::RightButton, Qt::LeftButton, {120, 220});       // right up: 3, stroke ends
  mouse(move, Qt::NoButton, Qt::LeftButton, {130, 230});             // left no longer counted
  mouse(release, Qt::LeftButton, Qt::NoButton, {140, 240});          // 3

  const std::vector<std::pair<int, QPoint>> expected = {
      {3, {8, 8}}, {1, {100, 200}}, {5, {110, 210}}, {3, {120, 220}}, {3, {140, 240}}};
  ASSERT_EQ(inputs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(inputs[i].kind, expected[i].first) << i;
    // Scene coordinates, as the view maps its viewport.
    EXPECT_EQ(inputs[i].pos, window->graphicsView()->mapToScene(expected[i].second)) << i;
  }
  EXPECT_EQ(pressCounter.presses, 2) << "the window must not consume the view's events";
}

// The three pointers as the window system hands them to the program (its entries
// for a mouse, a tablet and a touch screen): Qt turns them into the window's events
// itself, through its one mouse state, and makes a mouse event of any pen or finger
// event no widget takes. Each presses, moves or lifts at x along y 100 of the viewport.
class Pointers {
 public:
  enum Kind { Mouse, Pen, Finger };
  explicit Pointers(QWidget* viewport) : input_(viewport) {}

  void send(Kind kind, QEvent::Type type, int x) {
    const QPoint at(x, 100);
    const bool down = type != QEvent::MouseButtonRelease;
    if (kind == Mouse) {
      input_.mouse(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                   down ? Qt::LeftButton : Qt::NoButton);
    } else if (kind == Pen) {
      input_.pen(at, down ? Qt::LeftButton : Qt::NoButton);
    } else {
      const Qt::TouchPointState state = type == QEvent::MouseButtonPress ? Qt::TouchPointPressed
                                        : type == QEvent::MouseMove     ? Qt::TouchPointMoved
                                                                        : Qt::TouchPointReleased;
      input_.touch({{0, at, state}});
    }
  }
  // The pen at x with `held` down: the tip (Qt::LeftButton), a side button; none, hovering.
  void pen(Qt::MouseButtons held, int x) { input_.pen(QPoint(x, 100), held); }
  void cancelTouch() { input_.cancelTouch(); }
  void penLeaves() { input_.penLeaves(); }

 private:
  testsupport::WindowInput input_;
};

const char* kPointerNames[] = {"mouse", "pen", "finger"};

// A stroke belongs to the pointer that began it, each pointer taken from its own
// events. Another pointer pressing, moving and lifting meanwhile sends nothing; the
// stroke goes on and ends at its own pointer's lift. (But for the pen coming down
// while a finger draws: ThePenComesBeforeAHandOnTheGlassAndOnlyItsTipDraws.) The
// finger draws before the pen is first heard: a touch soon after the pen is a palm.
TEST_F(DrawWindowTest, AStrokeBelongsToThePointerThatBeganIt) {
  takeInput();
  Pointers pointers(viewport());
  const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
  for (const auto& [drawing, other] : {std::pair{Pointers::Finger, Pointers::Mouse}, {Pointers::Mouse, Pointers::Finger},
                                       {Pointers::Pen, Pointers::Mouse}, {Pointers::Mouse, Pointers::Pen},
                                       {Pointers::Pen, Pointers::Finger}}) {
    SCOPED_TRACE(std::string(kPointerNames[other]) + " while the " + kPointerNames[drawing] + " draws");
    inputs.clear();
    pointers.send(drawing, press, 100);
    pointers.send(drawing, move, 110);
    pointers.send(other, press, 500);
    pointers.send(other, move, 510);
    pointers.send(other, release, 510);
    pointers.send(drawing, move, 120);
    pointers.send(drawing, move, 130);
    pointers.send(drawing, release, 130);
    std::vector<std::pair<int, int>> sent;  // (kind, x)
    for (const DrawInput& input : inputs) sent.emplace_back(input.kind, qRound(input.pos.x()));
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, sceneX(100)}, {5, sceneX(110)}, {5, sceneX(120)}, {5, sceneX(130)},
                                                      {3, sceneX(130)}}));
  }
}

// A stroke whose lift cannot come ends where its pointer last was, and the window
// takes the next pointer's stroke: none refuses every pointer.
TEST_F(DrawWindowTest, AStrokeWhoseLiftCannotComeEndsAndTheNextPointerDraws) {
  takeInput();
  Pointers pointers(viewport());
  const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
  struct Case {
    const char* what;
    Pointers::Kind drawing;
    bool endsItself;  // the window sends the stroke's end (else the manager ended it)
  };
  // (The pen's last: a finger soon after the pen is a palm.)
  for (const Case& c : {Case{"a modal dialog", Pointers::Mouse, true}, Case{"input let through", Pointers::Finger, false},
                        Case{"the touch cancelled", Pointers::Finger, true},
                        Case{"the owner silent, another presses", Pointers::Mouse, true},
                        Case{"the owner's own press again", Pointers::Mouse, true},
                        Case{"the view hidden", Pointers::Pen, true}, Case{"the tool changed", Pointers::Pen, false},
                        Case{"the pen out of proximity", Pointers::Pen, true}}) {
    const std::string what = c.what;
    SCOPED_TRACE(what);
    inputs.clear();
    pointers.send(c.drawing, press, 100);
    pointers.send(c.drawing, move, 110);
    std::unique_ptr<QDialog> dialog;
    if (what == "a modal dialog") {
      dialog = std::make_unique<QDialog>();
      dialog->setModal(true);
      dialog->show();
      QCoreApplication::processEvents();
      pointers.send(c.drawing, release, 110);  // (to the dialog)
      dialog.reset();
    } else if (what == "the view hidden") {
      window->graphicsView()->hide();
      window->graphicsView()->show();
    } else if (what == "the tool changed") {
      window->letGoPointer();
    } else if (what == "input let through") {
      window->setPassThrough(true);
      window->setPassThrough(false);
    } else if (what == "the touch cancelled") {
      pointers.cancelTouch();
    } else if (what == "the pen out of proximity") {
      pointers.penLeaves();
    } else if (what == "the owner silent, another presses") {
      QTest::qWait(PointerOwner::kSilentMs + 50);
    } else {
      pointers.send(c.drawing, press, 300);
      pointers.send(c.drawing, release, 300);
    }
    std::vector<std::pair<int, int>> expected{{1, sceneX(100)}, {5, sceneX(110)}};
    if (c.endsItself) expected.emplace_back(3, sceneX(110));
    if (what == "the owner's own press again") {
      expected.insert(expected.end(), {{1, sceneX(300)}, {3, sceneX(300)}});
    } else {
      // The next pointer's stroke (after the pen, the mouse's: a finger is a palm yet).
      const Pointers::Kind next = c.drawing == Pointers::Mouse ? Pointers::Finger : Pointers::Mouse;
      pointers.send(next, press, 600);
      pointers.send(next, move, 610);
      pointers.send(next, release, 610);
      expected.insert(expected.end(), {{1, sceneX(600)}, {5, sceneX(610)}, {3, sceneX(610)}});
    }
    if (what != "a modal dialog" && what != "the touch cancelled" && what != "the owner's own press again") {
      // The stroke's own pointer, still down, draws no more; its lift ends nothing.
      pointers.send(c.drawing, move, 130);
      pointers.send(c.drawing, release, 130);
      expected.emplace_back(3, sceneX(130));
    }
    std::vector<std::pair<int, int>> sent;
    for (const DrawInput& input : inputs) sent.emplace_back(input.kind, qRound(input.pos.x()));
    EXPECT_EQ(sent, expected);
  }
}

// A finger draws this long after the pen's last event, whatever the time a touch is
// taken for a palm in.
constexpr int kPenAwayMs = 1500;

// A hand on the glass never takes, cuts or spoils the pen's writing: a touch that
// begins while the pen is down, or soon after the pen was last heard (touching or
// hovering), sends nothing up to its end; a pen that comes down while a touch draws
// withdraws the touch's stroke and draws its own. Only the pen's tip draws: a side
// button neither begins, ends nor cuts a stroke.
TEST_F(DrawWindowTest, ThePenComesBeforeAHandOnTheGlassAndOnlyItsTipDraws) {
  takeInput();
  Pointers pointers(viewport());
  const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
  const auto pen = Pointers::Pen, palm = Pointers::Finger;
  const int withdrawn = DrawInput::kWithdraw;
  const auto penAway = [this] { clock.advance(kPenAwayMs); };
  struct Case {
    const char* what;
    std::function<void()> play;
    std::vector<std::pair<int, int>> expected;  // (kind, x)
  };
  const Case cases[] = {
      {"the pen rests past the silent-owner time; a palm lands, moves and lifts; the pen goes on",
       [&] {
         pointers.send(pen, press, 100);
         pointers.send(pen, move, 150);
         QTest::qWait(PointerOwner::kSilentMs + 600);
         pointers.send(palm, press, 600);
         pointers.send(palm, move, 610);
         pointers.send(palm, move, 620);
         pointers.send(palm, release, 620);
         pointers.send(pen, move, 160);
         pointers.send(pen, move, 250);
         pointers.send(pen, release, 250);
       },
       {{1, 100}, {5, 150}, {5, 160}, {5, 250}, {3, 250}}},
      {"the pen away, a finger draws; the pen comes down and writes over it",
       [&] {
         penAway();
         pointers.send(palm, press, 600);
         pointers.send(palm, move, 605);
         pointers.send(pen, press, 100);
         pointers.send(palm, move, 610);
         pointers.send(pen, move, 150);
         pointers.send(pen, move, 250);
         pointers.send(pen, release, 250);
         pointers.send(palm, release, 610);
       },
       {{1, 600}, {5, 605}, {withdrawn, 605}, {1, 100}, {5, 150}, {5, 250}, {3, 250}}},
      {"a palm lands as the pen lifts",
       [&] {
         pointers.send(pen, press, 100);
         pointers.send(pen, move, 150);
         pointers.send(pen, release, 150);
         pointers.send(palm, press, 600);
         pointers.send(palm, move, 610);
         pointers.send(palm, release, 610);
       },
       {{1, 100}, {5, 150}, {3, 150}}},
      {"a palm lands while the pen hovers, and rests while the pen writes",
       [&] {
         pointers.pen(Qt::NoButton, 100);
         pointers.pen(Qt::NoButton, 150);
         pointers.send(palm, press, 600);
         pointers.send(palm, move, 610);
         pointers.send(pen, press, 200);
         pointers.send(pen, move, 250);
         pointers.send(pen, release, 250);
         pointers.send(palm, release, 610);
       },
       {{1, 200}, {5, 250}, {3, 250}}},
      {"a finger well after the pen's lift",
       [&] {
         pointers.send(pen, press, 100);
         pointers.send(pen, release, 100);
         penAway();
         pointers.send(palm, press, 600);
         pointers.send(palm, move, 610);
         pointers.send(palm, release, 610);
       },
       {{1, 100}, {3, 100}, {1, 600}, {5, 610}, {3, 610}}},
      {"a side button pressed in the air",
       [&] {
         pointers.pen(Qt::NoButton, 100);
         pointers.pen(Qt::MiddleButton, 100);
         pointers.pen(Qt::MiddleButton, 150);
         pointers.pen(Qt::MiddleButton, 200);
         pointers.pen(Qt::NoButton, 200);
         pointers.pen(Qt::NoButton, 250);
       },
       {}},
      {"a side button pressed and released during a tip stroke",
       [&] {
         pointers.send(pen, press, 100);
         pointers.send(pen, move, 150);
         pointers.pen(Qt::LeftButton | Qt::MiddleButton, 150);
         pointers.pen(Qt::LeftButton | Qt::MiddleButton, 200);
         pointers.pen(Qt::LeftButton, 200);
         pointers.send(pen, move, 250);
         pointers.send(pen, release, 250);
       },
       {{1, 100}, {5, 150}, {5, 200}, {5, 250}, {3, 250}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inputs.clear();
    c.play();
    std::vector<std::pair<int, int>> sent, expected;
    for (const DrawInput& input : inputs) sent.emplace_back(input.kind, qRound(input.pos.x()));
    for (const auto& [kind, x] : c.expected) expected.emplace_back(kind, sceneX(x));
    EXPECT_EQ(sent, expected);
  }
}

TEST_F(DrawWindowTest, PassThroughSendsNothingAndClearsThePageBackground) {
  window->setCompositing(true);
  const std::uint64_t id = window->winId();
  EXPECT_EQ(inputShape.state(id), 1);  // from creation
  EXPECT_TRUE(window->graphicsView()->isHidden());

  window->setPassThrough(false);  // no page on the view yet: nothing to show
  EXPECT_TRUE(window->graphicsView()->isHidden());
  EXPECT_EQ(inputShape.state(id), 0);

  window->graphicsView()->setScene(&page);
  window->setPassThrough(true);
  EXPECT_FALSE(window->graphicsView()->isHidden());
  EXPECT_EQ(inputShape.state(id), 1);
  EXPECT_EQ(page.backgroundBrush().color().alpha(), 0);
  mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 10});
  mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {20, 20});
  mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {30, 30});
  EXPECT_TRUE(inputs.empty());

  window->setPassThrough(false);
  EXPECT_EQ(inputShape.state(id), 0);
  EXPECT_EQ(page.backgroundBrush().color(), QColor(127, 127, 127, 1));
  EXPECT_EQ(window->winId(), id);  // the native window is kept
}

TEST_F(DrawWindowTest, ADisplayChangeReachesTheController) {
  window->graphicsView()->setScene(&page);
  window->setPassThrough(false);
  const QTransform transform = window->graphicsView()->transform();
  int changes = 0;
  QObject counting;  // the count goes with this case
  QObject::connect(&WndController::instance(), &WndController::displayChanged, &counting,
                   [&] { ++changes; });

  display.setGeometry(QRect(0, 0, 1600, 900));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(window->graphicsView()->transform(), transform);  // ink keeps its place
  EXPECT_FALSE(window->passThrough());
  display.setDpi(120);
  EXPECT_EQ(changes, 2);
}

// The window lies above every program: a page larger than it (made for a larger
// screen, or before the window had its size) scrolls nowhere, and no scroll bar
// shows across the bottom of the screen.
TEST_F(DrawWindowTest, APageLargerThanTheWindowShowsNoScrollBar) {
  page.setSceneRect(0, 0, 2560, 1440);
  window->graphicsView()->setScene(&page);
  window->setPassThrough(true);
  display.setGeometry(QRect(0, 0, 1024, 768));
  QCoreApplication::processEvents();
  const QGraphicsView* view = window->graphicsView();
  ASSERT_LT(view->width(), 2560);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view->verticalScrollBar()->isVisible());
}

TEST_F(DrawWindowTest, WithoutACompositorItShowsTheInkOrAFrozenDesktop) {
  window->setCompositing(false);
  EXPECT_TRUE(lastShape().rects.empty()) << "nothing of the window shows before a page";
  EXPECT_FALSE(lastShape().whole);

  // Select mode: the window shows exactly the ink's pixels.
  auto* ink = page.addRect(QRectF(0, 0, 40, 10), Qt::NoPen, QBrush(Qt::red));
  ink->setPos(window->graphicsView()->mapToScene(QPoint(300, 200)));
  window->graphicsView()->setScene(&page);
  window->setPassThrough(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lastShape().rects.empty(); }, 2000));
  QRegion shown;
  for (const auto& r : lastShape().rects) shown += QRect(r.x, r.y, r.width, r.height);
  const QRect inkArea = window->graphicsView()->mapFromScene(ink->sceneBoundingRect()).boundingRect();
  EXPECT_TRUE(QRegion(inkArea.adjusted(-1, -1, 1, 1)).contains(shown.boundingRect()))
      << "shown " << shown.boundingRect().x() << "," << shown.boundingRect().y();
  EXPECT_GE(shown.boundingRect().width() * shown.boundingRect().height(), 35 * 8);

  // The ink goes (undo, clear): the shape follows.
  ink->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastShape().rects.empty(); }, 2000));
  ink->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lastShape().rects.empty(); }, 2000));

  // A tool: out of sight first, then the desktop picture under the ink, window whole.
  grabber.setImage(QImage(1280, 800, QImage::Format_RGB32));
  window->setPassThrough(false);
  EXPECT_TRUE(lastShape().rects.empty());
  EXPECT_FALSE(lastShape().whole);
  EXPECT_EQ(grabber.grabs(), 0) << "captured while the window still shows";
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastShape().whole; }, 2000));
  EXPECT_EQ(grabber.grabs(), 1);
  EXPECT_EQ(window->frozenDesktop().size(), QSize(1280, 800));

  // Back to select: the live programs show again around the ink.
  window->setPassThrough(true);
  EXPECT_TRUE(window->frozenDesktop().isNull());
  EXPECT_FALSE(lastShape().whole);
  EXPECT_FALSE(lastShape().rects.empty());

  // A tool chosen and dropped before the picture was taken takes none.
  window->setPassThrough(false);
  window->setPassThrough(true);
  QTest::qWait(300);
  EXPECT_EQ(grabber.grabs(), 1);

  // A compositor comes: the whole window, translucent, no picture; it goes: ink only.
  window->setPassThrough(false);
  window->setCompositing(true);
  EXPECT_TRUE(lastShape().whole);
  QTest::qWait(300);
  EXPECT_EQ(grabber.grabs(), 1);
  EXPECT_TRUE(window->frozenDesktop().isNull());
  window->setPassThrough(true);
  window->setCompositing(false);
  EXPECT_FALSE(lastShape().rects.empty());
  EXPECT_FALSE(lastShape().whole);
}

// In pass-through the window is cut to its ink whether a compositor runs or not: the
// server shows the clear pixels black the moment a compositor ends, before the window
// hears of it. With one, faint pixels (the ink's smoothed edges) show too; without,
// only those opaque enough to pass for ink. Each case starts in one state and turns
// to the other.
TEST_F(DrawWindowTest, InPassThroughOnlyTheInkShowsWithOrWithoutACompositor) {
  auto* solid = page.addRect(QRectF(0, 0, 40, 10), Qt::NoPen, QBrush(Qt::red));
  auto* faint = page.addRect(QRectF(0, 0, 40, 10), Qt::NoPen, QBrush(QColor(0, 0, 255, 60)));
  solid->setPos(window->graphicsView()->mapToScene(QPoint(300, 200)));
  faint->setPos(window->graphicsView()->mapToScene(QPoint(300, 400)));
  auto area = [&](QGraphicsItem* item) {
    return window->graphicsView()->mapFromScene(item->sceneBoundingRect()).boundingRect();
  };
  auto shown = [&] {  // none before the first shape
    platform::RecordingVisibleShape::Call call{};
    QRegion region;
    if (shapes.last(window->winId(), &call) && !call.whole)
      for (const auto& r : call.rects) region += QRect(r.x, r.y, r.width, r.height);
    return region;
  };
  for (const bool compositing : {true, false}) {
    SCOPED_TRACE(compositing ? "a compositor, then none" : "none, then a compositor");
    shapes.clear();
    window->setCompositing(compositing);
    window->graphicsView()->setScene(&page);
    window->setPassThrough(true);
    for (const bool now : {compositing, !compositing}) {
      window->setCompositing(now);
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown().intersects(area(solid)); }, 2000))
          << "the ink does not show (compositor " << now << ")";
      const QRect bounds = shown().boundingRect();
      EXPECT_TRUE(area(solid).united(area(faint)).adjusted(-1, -1, 1, 1).contains(bounds))
          << "more than the ink shows: " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x"
          << bounds.height();
      EXPECT_EQ(shown().intersects(area(faint).adjusted(2, 2, -2, -2)), now) << "faint ink, compositor " << now;
    }
    for (const auto& call : shapes.calls())
      EXPECT_FALSE(call.whole) << "the whole window showed in pass-through";
    window->setPassThrough(false);
    window->graphicsView()->setScene(nullptr);
  }
}

TEST_F(DrawWindowTest, CloseRequestsAreRefused) {
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
