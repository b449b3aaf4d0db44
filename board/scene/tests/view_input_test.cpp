// The board view's input: real and synthesized mouse events, the drawing
// limit, one-finger touch strokes, a second finger that turns a stroke into a
// gesture, and two-finger pinch and pan with their undo commands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {

using TP = QTouchEvent::TouchPoint;

class ViewInput : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
    }

    // x of the last sample the engine got.
    double lastSampleX() const {
        return std::stod(engine.sampleColumns(engine.inputs.size() / 6 - 1)[0]);
    }
    double lastSampleY() const {
        return std::stod(engine.sampleColumns(engine.inputs.size() / 6 - 1)[1]);
    }
};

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
