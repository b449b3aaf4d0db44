// The board view's input: real and synthesized mouse events, the drawing
// limit, one-finger touch strokes, a second finger that turns a stroke into a
// gesture, two-finger pinch and pan with their undo commands, and the pen
// before a hand on the glass (pen and touch through the window system's entries).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"
#include "testsupport/window_input.h"

namespace {

using TP = QTouchEvent::TouchPoint;

class ViewInput : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
        ASSERT_TRUE(testsupport::WindowInput(view->viewport()).penAway());
    }

    // x of the last sample the engine got.
    double lastSampleX() const {
        return std::stod(engine.sampleColumns(engine.inputs.size() / 6 - 1)[0]);
    }
    double lastSampleY() const {
        return std::stod(engine.sampleColumns(engine.inputs.size() / 6 - 1)[1]);
    }
};

// A finger draws this long after the pen's last event, whatever the time a touch is
// taken for a palm in.
constexpr int kPenAwayMs = 1500;

// The x of the points where the stroke has no ink, as " x x ...".
std::string missing(const GraphicsStrokeItem* stroke, const std::vector<QPoint>& points) {
    std::string out;
    for (const QPoint& p : points)
        if (!stroke->shape().contains(p)) out += " " + std::to_string(p.x());
    return out;
}

// Points along the row y from x0 to x1, 30 px apart.
std::vector<QPoint> along(int x0, int x1, int y) {
    std::vector<QPoint> points;
    for (int x = x0; x <= x1; x += 30) points.emplace_back(x, y);
    return points;
}

}  // namespace

TEST_F(ViewInput, SynthesizedMousePressOnlyAnnouncesItself) {
    QSignalSpy triggered(view, &GraphicsView::triggered);
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::MouseEventSynthesizedBySystem);
    EXPECT_EQ(triggered.size(), 1);
    EXPECT_FALSE(view->isMouseDown());
    EXPECT_TRUE(engine.inputs.empty());
    EXPECT_FALSE(tools()->isBusy());
}

TEST_F(ViewInput, MouseStrokeIsClampedToTheLimitExceptAtThePress) {
    view->setLimitRect(QRectF(10, 10, 100, 100));
    mouse(QEvent::MouseButtonPress, {200, 5});
    EXPECT_TRUE(view->isMouseDown());
    EXPECT_DOUBLE_EQ(lastSampleX(), 200);
    EXPECT_DOUBLE_EQ(lastSampleY(), 5);
    mouse(QEvent::MouseMove, {200, 5});
    EXPECT_DOUBLE_EQ(lastSampleX(), 110);
    EXPECT_DOUBLE_EQ(lastSampleY(), 10);
    mouse(QEvent::MouseMove, {50, 300});
    EXPECT_DOUBLE_EQ(lastSampleX(), 50);
    EXPECT_DOUBLE_EQ(lastSampleY(), 110);
    mouse(QEvent::MouseButtonRelease, {50, 300});
    EXPECT_FALSE(view->isMouseDown());
    EXPECT_EQ(scene()->groups().size(), 1);
}

TEST_F(ViewInput, SecondFingerSoonAfterTheFirstCancelsItsStroke) {
    struct Case {
        uint32_t delay;
        bool cancelled;
    };
    for (const Case& c : {Case{60, true}, Case{150, false}}) {
        TouchScript touch(view);
        const int groupsBefore = scene()->groups().size();
        touch.send(QEvent::TouchBegin, 1000, {TouchScript::point(1, {100, 100}, Qt::TouchPointPressed)});
        touch.send(QEvent::TouchUpdate, 1020, {TouchScript::point(1, {120, 100}, Qt::TouchPointMoved)});
        ASSERT_TRUE(tools()->isBusy());
        ASSERT_EQ(modelPage()->spirits().size(), static_cast<std::size_t>(groupsBefore + 1));
        touch.send(QEvent::TouchUpdate, 1000 + c.delay,
                   {TouchScript::point(1, {130, 100}, Qt::TouchPointMoved),
                    TouchScript::point(2, {300, 300}, Qt::TouchPointPressed)});
        EXPECT_EQ(tools()->isBusy(), !c.cancelled) << c.delay;
        EXPECT_EQ(scene()->strokeItems().isEmpty(), c.cancelled) << c.delay;
        EXPECT_EQ(modelPage()->spirits().size(), static_cast<std::size_t>(groupsBefore + (c.cancelled ? 0 : 1)));
        touch.send(QEvent::TouchEnd, 1000 + c.delay + 100,
                   {TouchScript::point(1, {130, 100}, Qt::TouchPointReleased),
                    TouchScript::point(2, {300, 300}, Qt::TouchPointReleased)});
        EXPECT_FALSE(tools()->isBusy());
        EXPECT_EQ(scene()->groups().size(), groupsBefore + (c.cancelled ? 0 : 1)) << c.delay;
        EXPECT_TRUE(scene()->penPieces().empty()) << c.delay;
    }
}

TEST_F(ViewInput, CancelledTouchReleasesTheStrokeWhereTheFingerWas) {
    TouchScript touch(view);
    touch.send(QEvent::TouchBegin, 1000, {TouchScript::point(7, {100, 100}, Qt::TouchPointPressed)});
    touch.send(QEvent::TouchUpdate, 1010, {TouchScript::point(7, {130.6, 140.2}, Qt::TouchPointMoved)});
    touch.send(QEvent::TouchCancel, 1020, {});
    EXPECT_FALSE(view->isTouchDrawing());
    EXPECT_FALSE(tools()->isBusy());
    EXPECT_EQ(scene()->groups().size(), 1);
    EXPECT_DOUBLE_EQ(lastSampleX(), 130);
    EXPECT_DOUBLE_EQ(lastSampleY(), 140);
    EXPECT_EQ(engine.sampleColumns(engine.inputs.size() / 6 - 1)[3], "0") << "sent as the last point";
}

// When the view loses the pointer in mid-stroke (hidden, or its release never
// came: a press, or a move without the button, while it holds the button down;
// a touch sequence that never ended), the stroke ends where the pen last was,
// with its own undo step, and the next press starts a stroke of its own: no
// line joins the old stroke's end to the new one.
TEST_F(ViewInput, APointerLostMidStrokeEndsTheStrokeAndTheNextPressStartsAnother) {
    TouchScript touch(view);
    uint32_t time = 1000;
    const auto hideAndShow = [this] {
        view->hide();
        view->show();
    };
    struct Way {
        const char* name;
        bool touch;
        std::function<void()> lose;
    };
    const Way ways[] = {
        {"the view hidden and shown again", false, hideAndShow},
        {"the release lost", false, [] {}},
        {"the release lost, then a move without the button", false,
         [this] {
             QMouseEvent e(QEvent::MouseMove, QPointF(150, 500), view->viewport()->mapToGlobal(QPoint(150, 500)),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QCoreApplication::sendEvent(view->viewport(), &e);
         }},
        {"a touch stroke, the view hidden and shown again", true, hideAndShow},
        {"a touch sequence that never ended", true, [] {}},
    };
    // A stroke along y from x = 100 to 300; `release`: lifted at its end.
    const auto stroke = [&](const Way& w, int y, bool release) {
        if (w.touch) {
            const int id = y;
            touch.send(QEvent::TouchBegin, time += 10, {TouchScript::point(id, {100, double(y)}, Qt::TouchPointPressed)});
            for (int x = 150; x <= 300; x += 50)
                touch.send(QEvent::TouchUpdate, time += 10, {TouchScript::point(id, {double(x), double(y)}, Qt::TouchPointMoved)});
            if (release)
                touch.send(QEvent::TouchEnd, time += 10, {TouchScript::point(id, {300, double(y)}, Qt::TouchPointReleased)});
            return;
        }
        mouse(QEvent::MouseButtonPress, {100, y});
        for (int x = 150; x <= 300; x += 50) mouse(QEvent::MouseMove, {x, y});
        if (release) mouse(QEvent::MouseButtonRelease, {300, y});
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        emptyBoard();
        stroke(w, 100, false);
        ASSERT_TRUE(tools()->isBusy());
        w.lose();
        stroke(w, 400, true);

        EXPECT_FALSE(tools()->isBusy());
        EXPECT_FALSE(view->isMouseDown());
        EXPECT_FALSE(view->isTouchDrawing());
        ASSERT_EQ(scene()->groups().size(), 2);
        EXPECT_EQ(UndoManager::instance()->undoCount(), 2) << "a step each";
        EXPECT_TRUE(scene()->groups()[0]->shape().contains(QPointF(300, 100))) << "the old stroke reaches its end";
        EXPECT_TRUE(scene()->groups()[1]->shape().contains(QPointF(100, 400))) << "the new one begins at its press";
        for (double t = 0.1; t < 0.95; t += 0.1) {
            const QPointF between = QPointF(300, 100) * (1 - t) + QPointF(100, 400) * t;
            EXPECT_FALSE(inkAt(scene(), between.toPoint())) << "ink between the strokes at " << t;
        }
        EXPECT_TRUE(scene()->penPieces().empty());
    }
}

TEST_F(ViewInput, TwoFingerGestureScalesLiveAndEndsWithOneResizeAndOnePageMove) {
    tools()->setTool(ToolMode::None);
    GraphicsStrokeItem* group = addRectGroup({QRectF(390, 290, 20, 20)});
    services.reports.clear();
    TouchScript touch(view);
    touch.send(QEvent::TouchBegin, 1000,
               {TouchScript::point(1, {300, 300}, Qt::TouchPointPressed),
                TouchScript::point(2, {500, 300}, Qt::TouchPointPressed)});
    // Later than 100 ms after the start: no longer a restart of the gesture.
    touch.send(QEvent::TouchUpdate, 1120,
               {TouchScript::point(1, {200, 300}, Qt::TouchPointMoved),
                TouchScript::point(2, {600, 300}, Qt::TouchPointMoved)});
    // Distance doubled: the strokes grow by the square root, about the centre.
    auto* item = static_cast<GraphicsPathItem*>(group->childItems().front());
    EXPECT_NEAR(item->path().boundingRect().width(), 20 * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(item->path().boundingRect().center().x(), 400, 1e-3);
    EXPECT_NEAR(scene()->zoomFactor(), std::sqrt(2.0), 1e-6);
    EXPECT_EQ(UndoManager::instance()->undoCount(), 0) << "nothing is committed while the fingers move";

    touch.send(QEvent::TouchEnd, 1200,
               {TouchScript::point(1, {200, 300}, Qt::TouchPointReleased),
                TouchScript::point(2, {600, 300}, Qt::TouchPointReleased)});
    ASSERT_EQ(UndoManager::instance()->undoCount(), 2);
    auto* resize =
        dynamic_cast<UndoRedo::ItemGroupResizeCommand*>(UndoManager::instance()->undoList()[0].get());
    ASSERT_NE(resize, nullptr);
    EXPECT_NEAR(resize->factor(), std::sqrt(2.0), 1e-6);
    EXPECT_NE(dynamic_cast<UndoRedo::PageMoveCommand*>(UndoManager::instance()->undoList()[1].get()), nullptr);
    EXPECT_NEAR(group->scaleValue(), std::sqrt(2.0), 1e-6);
    EXPECT_EQ(services.eventIds(), (std::vector<std::string>{"00000014", "00000012"}));

    UndoManager::instance()->undo();  // the page move
    UndoManager::instance()->undo();  // the scale
    EXPECT_NEAR(item->path().boundingRect().width(), 20, 1e-3);
    EXPECT_NEAR(scene()->zoomFactor(), 1.0, 1e-6);
}

// A hand on the glass never takes, cuts or spoils the pen's writing: a touch that
// begins while the pen is down, or soon after the pen was last heard (touching or
// hovering), neither draws nor makes a gesture up to its end; a pen that comes down
// while a finger draws withdraws the finger's stroke and draws its own. Only the
// pen's tip draws: a side button neither begins, ends nor cuts a stroke. The pen
// writes along y 100, the hand lies at y 300.
TEST_F(ViewInput, ThePenComesBeforeAHandOnTheGlassAndOnlyItsTipDraws) {
    testsupport::WindowInput input(view->viewport());
    const auto pen = [&](int x, Qt::MouseButtons held) { input.pen({x, 100}, held); };
    const auto tipAlong = [&](int x0, int x1) {
        for (const QPoint& p : along(x0, x1, 100)) pen(p.x(), Qt::LeftButton);
    };
    const auto palm = [&](Qt::TouchPointState state, int x) { input.touch({{0, {x, 300}, state}}); };
    const auto penAway = [] { QTest::qWait(kPenAwayMs); };
    struct Case {
        const char* what;
        std::function<void()> play;
        std::vector<std::vector<QPoint>> strokes;  // where each stroke's ink is
    };
    const Case cases[] = {
        {"the pen rests past the silent-owner time; a palm lands, moves and lifts; the pen goes on",
         [&] {
             tipAlong(100, 220);
             QTest::qWait(PointerOwner::kSilentMs + 600);
             palm(Qt::TouchPointPressed, 600);
             palm(Qt::TouchPointMoved, 630);
             palm(Qt::TouchPointMoved, 660);
             palm(Qt::TouchPointReleased, 660);
             tipAlong(250, 400);
             pen(400, Qt::NoButton);
         },
         {along(100, 400, 100)}},
        {"the pen away, a finger draws; the pen comes down and writes over it",
         [&] {
             penAway();
             palm(Qt::TouchPointPressed, 600);
             palm(Qt::TouchPointMoved, 630);
             pen(100, Qt::LeftButton);
             palm(Qt::TouchPointMoved, 660);
             tipAlong(130, 400);
             pen(400, Qt::NoButton);
             palm(Qt::TouchPointReleased, 660);
         },
         {along(100, 400, 100)}},
        {"a palm lands as the pen lifts",
         [&] {
             tipAlong(100, 220);
             pen(220, Qt::NoButton);
             palm(Qt::TouchPointPressed, 600);
             palm(Qt::TouchPointMoved, 630);
             palm(Qt::TouchPointReleased, 630);
         },
         {along(100, 220, 100)}},
        {"a palm lands while the pen hovers, and rests while the pen writes",
         [&] {
             pen(100, Qt::NoButton);
             pen(130, Qt::NoButton);
             palm(Qt::TouchPointPressed, 600);
             palm(Qt::TouchPointMoved, 630);
             tipAlong(160, 400);
             pen(400, Qt::NoButton);
             palm(Qt::TouchPointReleased, 630);
         },
         {along(160, 400, 100)}},
        {"a finger well after the pen's lift",
         [&] {
             pen(100, Qt::LeftButton);
             pen(100, Qt::NoButton);
             penAway();
             palm(Qt::TouchPointPressed, 600);
             palm(Qt::TouchPointMoved, 630);
             palm(Qt::TouchPointMoved, 660);
             palm(Qt::TouchPointReleased, 660);
         },
         {along(100, 100, 100), along(600, 660, 300)}},
        {"a side button pressed in the air",
         [&] {
             pen(100, Qt::NoButton);
             for (const QPoint& p : along(100, 310, 100)) pen(p.x(), Qt::MiddleButton);
             pen(310, Qt::NoButton);
             pen(340, Qt::NoButton);
         },
         {}},
        {"a side button pressed and released during a tip stroke",
         [&] {
             tipAlong(100, 220);
             pen(235, Qt::LeftButton | Qt::MiddleButton);
             pen(250, Qt::LeftButton | Qt::MiddleButton);
             pen(280, Qt::LeftButton | Qt::MiddleButton);
             pen(295, Qt::LeftButton);
             tipAlong(310, 400);
             pen(400, Qt::NoButton);
         },
         {along(100, 400, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyBoard();
        c.play();
        EXPECT_FALSE(tools()->isBusy());
        EXPECT_FALSE(view->isMouseDown());
        EXPECT_FALSE(view->isTouchDrawing());
        const QList<GraphicsStrokeItem*> groups = scene()->groups();
        EXPECT_EQ(UndoManager::instance()->undoCount(), static_cast<int>(c.strokes.size())) << "a step each";
        EXPECT_EQ(groups.size(), static_cast<int>(c.strokes.size()));
        if (groups.size() != static_cast<int>(c.strokes.size())) continue;
        for (std::size_t i = 0; i < c.strokes.size(); ++i)
            EXPECT_EQ(missing(groups[int(i)], c.strokes[i]), "") << "no ink of stroke " << i << " at x";
        if (c.strokes.size() < 2) {
            std::string palmInk;
            for (const QPoint& p : along(600, 660, 300))
                if (inkAt(scene(), p)) palmInk += " " + std::to_string(p.x());
            EXPECT_EQ(palmInk, "") << "ink under the palm at x";
        }
    }
}

// Two fingers pinch; the pen comes down: the gesture ends where it is, with its
// steps, the fingers' further motion does nothing, and the pen draws its stroke.
TEST_F(ViewInput, APenComingDownEndsATwoFingerGestureWhereItIs) {
    GraphicsStrokeItem* group = addRectGroup({QRectF(390, 290, 20, 20)});
    testsupport::WindowInput input(view->viewport());
    QTest::qWait(kPenAwayMs);  // (no pen near from an earlier case)
    input.touch({{1, {300, 300}, Qt::TouchPointPressed}, {2, {500, 300}, Qt::TouchPointPressed}});
    QTest::qWait(150);  // (past the time in which the fingers' gesture may start again)
    input.touch({{1, {200, 300}, Qt::TouchPointMoved}, {2, {600, 300}, Qt::TouchPointMoved}});
    const double zoom = scene()->zoomFactor();
    ASSERT_GT(zoom, 1.2) << "the fingers do not pinch";

    input.pen({100, 100}, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(group->scaleValue(), zoom) << "the gesture did not end where it was";
    input.touch({{1, {100, 300}, Qt::TouchPointMoved}, {2, {700, 300}, Qt::TouchPointMoved}});
    for (const QPoint& p : along(130, 400, 100)) input.pen(p, Qt::LeftButton);
    input.pen({400, 100}, Qt::NoButton);
    input.touch({{1, {100, 300}, Qt::TouchPointReleased}, {2, {700, 300}, Qt::TouchPointReleased}});

    EXPECT_DOUBLE_EQ(scene()->zoomFactor(), zoom) << "the fingers went on pinching";
    EXPECT_DOUBLE_EQ(group->scaleValue(), zoom);
    EXPECT_FALSE(tools()->isBusy());
    ASSERT_EQ(scene()->groups().size(), 2);
    EXPECT_EQ(missing(scene()->groups()[1], along(100, 400, 100)), "") << "no ink of the pen at x";
}
