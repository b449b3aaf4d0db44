// The drawing window offscreen: which mouse events become drawing input, the
// pass-through state (input region, page background), display changes, and what the
// window shows without a compositing manager (ink only, or the frozen desktop).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTest>

#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/input_shape.h"
#include "platform/x11/visible_shape.h"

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
    platform::ScreenGrabber::install(nullptr);
    platform::DisplayInfo::install(nullptr);
  }

  QWidget* viewport() { return window->graphicsView()->viewport(); }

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
  window->setCompositing(true);
  window->graphicsView()->setScene(&page);
  window->setPassThrough(false);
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

// A stroke belongs to the pointer that began it: the mouse, the pen (mouse events
// Qt makes of its tablet events, stamped with their time) or a finger (mouse events
// Qt makes of touch). Another pointer pressing, moving and lifting meanwhile sends
// nothing; the stroke goes on and ends at its own pointer's release.
TEST_F(DrawWindowTest, AStrokeBelongsToThePointerThatBeganIt) {
  window->setCompositing(true);
  window->graphicsView()->setScene(&page);
  window->setPassThrough(false);
  ulong time = 1000;
  // One event of `pointer` ("mouse", "pen" or "finger") at x along y 100.
  const auto send = [&](const std::string& pointer, QEvent::Type type, int x) {
    const QPoint pos(x, 100);
    ++time;
    if (pointer == "pen") {
      const QEvent::Type tablet = type == QEvent::MouseButtonPress  ? QEvent::TabletPress
                                  : type == QEvent::MouseMove       ? QEvent::TabletMove
                                                                    : QEvent::TabletRelease;
      QTabletEvent event(tablet, pos, viewport()->mapToGlobal(pos), QTabletEvent::Stylus, QTabletEvent::Pen, 0.5,
                         0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
      event.setTimestamp(time);
      event.ignore();
      QCoreApplication::sendEvent(viewport(), &event);
    }
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, pos, viewport()->mapToGlobal(pos), button, held, Qt::NoModifier,
                      pointer == "mouse" ? Qt::MouseEventNotSynthesized : Qt::MouseEventSynthesizedByQt);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(viewport(), &event);
  };
  const auto press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
  for (const auto& [drawing, other] : {std::pair<std::string, std::string>{"mouse", "finger"}, {"pen", "finger"},
                                       {"finger", "mouse"}, {"pen", "mouse"}}) {
    SCOPED_TRACE(other + " while the " + drawing + " draws");
    inputs.clear();
    send(drawing, press, 100);
    send(drawing, move, 110);
    send(other, press, 500);
    send(other, move, 510);
    send(other, release, 520);
    send(drawing, move, 120);
    send(drawing, release, 130);
    std::vector<std::pair<int, int>> sent;  // (kind, x)
    for (const DrawInput& input : inputs) sent.emplace_back(input.kind, qRound(input.pos.x()));
    const auto at = [&](int x) { return qRound(window->graphicsView()->mapToScene(QPoint(x, 100)).x()); };
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, at(100)}, {5, at(110)}, {5, at(120)}, {3, at(130)}}));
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
