// The board's history while something is under way and after later edits: an
// undo or a redo first ends what is under way on the page shown (a pen or
// eraser stroke, a pinch, a pan, a drag) as a release would, with its own step;
// a redo re-applies an undone step whatever was edited since; and an erase's
// undo and redo leave the stroke where the teacher last put it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QImage>

#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_manager.h"

namespace {

class History : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
        blank = picture(scene());
    }
    PageManager* pages() { return PageManager::instance(); }
    UndoManager* history() { return UndoManager::instance(); }
    ItemTransformController* frame() { return scene()->sceneTools()->transformController(); }

    // One dab of the eraser.
    void erase(QPointF at) {
        tools()->setTool(ToolMode::Eraser);
        scene()->pressAt(at);
        scene()->releaseAt(at);
    }
    void pinch(double step, int state) {
        gesture::Input in;
        in.state = state;
        scene()->pinchItems(step, 250, 300, in);
    }
    void pan(double dx, double dy, int state) {
        gesture::Input in;
        in.state = state;
        scene()->panPage(dx, dy, in);
    }
    // The mouse pressed at `from` and moved to `to` in two moves, still down.
    void dragTo(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
    }
    // The stroke on the page taken with the select tool and dragged directly (no step).
    void dragStroke(QPoint from, QPoint to) {
        tools()->setTool(ToolMode::Select);
        dragTo(from, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // The stroke selected in the frame, and the frame dragged (a step).
    void moveSelection(QPoint from, QPoint to) {
        frame()->selectStroke(scene()->groups().front());
        dragTo(from, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // Undone down to the stroke drawn first, the page shows it as it was drawn;
    // undone once more, nothing; redone, the stroke again.
    void expectHistoryBackTo(const QImage& drawn) {
        while (history()->undoCount() > 1) history()->undo();
        EXPECT_EQ(differingPixels(picture(scene()), drawn), 0) << "every later step undone";
        history()->undo();
        EXPECT_EQ(differingPixels(picture(scene()), blank), 0) << "every step undone";
        history()->redo();
        EXPECT_EQ(differingPixels(picture(scene()), drawn), 0) << "the stroke redone";
    }
    // An empty board with an empty history for the next case.
    void startAfresh() {
        tools()->setTool(ToolMode::Pen);
        emptyBoard();
        scene()->moveOrigin(0, 0);
        ASSERT_EQ(history()->undoCount() + history()->redoCount(), 0);
    }

    QImage blank;
};

}  // namespace

// An undo or a redo while a stroke or a gesture is under way first ends it as
// its release or end would, with its own step, and then acts on the newest step:
// no step is lost and nothing erased comes back. What is still down goes on
// with a stroke or a gesture of its own.
TEST_F(History, AnUndoOrRedoInMidGestureFirstEndsTheGestureWithItsStep) {
    struct Case {
        const char* name;
        std::function<void()> run;  // on the stroke along row 300, ended by the test's release
    };
    const Case cases[] = {
        {"undo while the pen draws across the stroke", [this] {
             dragTo({250, 200}, {250, 320});
             history()->undo();
             mouse(QEvent::MouseMove, {250, 380});
             mouse(QEvent::MouseButtonRelease, {250, 440});
         }},
        {"undo while the eraser cuts the stroke", [this] {
             tools()->setTool(ToolMode::Eraser);
             dragTo({200, 300}, {260, 300});
             history()->undo();
             mouse(QEvent::MouseMove, {330, 300});
             mouse(QEvent::MouseButtonRelease, {330, 300});
         }},
        {"undo while a pinch scales the stroke", [this] {
             tools()->setTool(ToolMode::None);
             pinch(1.21, gesture::Moving);
             history()->undo();
             pinch(1.1, gesture::Moving);
             pinch(1.0, gesture::Finished);
         }},
        {"undo while the fingers pan the page", [this] {
             tools()->setTool(ToolMode::None);
             pan(10, 20, gesture::Moving);
             history()->undo();
             pan(-30, 5, gesture::Moving);
             pan(0, 0, gesture::Finished);
         }},
        {"undo while the selection is dragged", [this] {
             frame()->selectStroke(scene()->groups().front());
             dragTo({250, 300}, {250, 350});
             history()->undo();
             mouse(QEvent::MouseMove, {250, 400});
             mouse(QEvent::MouseButtonRelease, {250, 400});
         }},
        {"undo of an earlier erase while the eraser is down", [this] {
             erase({200, 300});
             dragTo({340, 300}, {350, 300});
             history()->undo();
             mouse(QEvent::MouseButtonRelease, {350, 300});
         }},
        {"redo of an erase while the eraser cuts the same stroke", [this] {
             erase({200, 300});
             history()->undo();
             dragTo({300, 300}, {310, 300});
             history()->redo();
             mouse(QEvent::MouseButtonRelease, {310, 300});
             EXPECT_FALSE(inkAt(scene(), {200, 300})) << "the erase redone";
             EXPECT_FALSE(inkAt(scene(), {300, 300})) << "what the eraser cut before the redo stays cut";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawStroke(row(300));
        const QImage drawn = picture(scene());
        c.run();
        EXPECT_FALSE(tools()->isBusy());
        expectHistoryBackTo(drawn);
        startAfresh();
    }
}

// A stroke dragged directly (a drag makes no step) ends where the pointer was
// at an undo or a redo: the pointer moving on drags nothing.
TEST_F(History, AnUndoOrRedoEndsADirectDragWhereThePointerWas) {
    drawStroke(row(300));
    drawStroke(row(500));
    history()->undo();
    GraphicsStrokeItem* dragged = scene()->groups().front();
    tools()->setTool(ToolMode::Select);
    dragTo({300, 300}, {300, 400});
    history()->redo();
    mouse(QEvent::MouseMove, {300, 450});
    mouse(QEvent::MouseButtonRelease, {300, 450});

    EXPECT_TRUE(inkAt(scene(), {300, 500})) << "the redone stroke";
    EXPECT_TRUE(inkAt(scene(), {300, 400}));
    EXPECT_FALSE(inkAt(scene(), {300, 450}));
    EXPECT_FALSE(inkAt(scene(), {300, 300}));
    EXPECT_EQ(dragged->pos(), QPointF(0, 0)) << "the drag lives in the stroke's outline";
    EXPECT_EQ(tools()->tool(), ToolMode::Transform);
    EXPECT_EQ(history()->undoCount(), 2);
    history()->undo();
    history()->undo();
    EXPECT_EQ(differingPixels(picture(scene()), blank), 0);
    history()->redo();
    EXPECT_TRUE(inkAt(scene(), {300, 400})) << "the stroke comes back where it was dragged to";
}

// A step undone stays redoable through a later erase of its stroke, and its redo
// applies it to the stroke as it is now: what the later erase cut stays cut. The
// page then looks as if the step had come after that erase.
TEST_F(History, AnUndoneStepIsRedoneAfterALaterEraseOfItsStroke) {
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a move of the selection", [this] { moveSelection({250, 300}, {250, 400}); }},
        {"a pinch", [this] {
             tools()->setTool(ToolMode::None);
             pinch(1.21, gesture::Moving);
             pinch(1.0, gesture::Finished);
         }},
        {"the board's clear", [this] { scene()->clearItems(); }},
        {"an erase elsewhere on the stroke", [this] { erase({340, 300}); }},
        {"an erase across the later one", [this] { erase({240, 300}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The edits in the order they end up applied, on a page of their own.
        pages()->nextPage();
        drawStroke(row(300));
        erase({200, 300});
        step.run();
        const QImage expected = picture(scene());
        pages()->setCurrentIndex(0);

        tools()->setTool(ToolMode::Pen);
        drawStroke(row(300));
        step.run();
        history()->undo();
        erase({200, 300});
        EXPECT_EQ(history()->redoCount(), 1) << "the undone step is still there to redo";
        const QImage erased = picture(scene());
        history()->redo();
        EXPECT_EQ(differingPixels(picture(scene()), expected), 0);
        history()->undo();
        EXPECT_EQ(differingPixels(picture(scene()), erased), 0) << "undone again";
        startAfresh();
    }
}

// An erase's undo and redo act on the stroke where the teacher last put it:
// moved since by a direct drag (no step) or by a move of the selection, the
// stroke stays there, whole after the undo and cut after the redo where the
// eraser cut it.
TEST_F(History, AnErasesUndoAndRedoLeaveTheStrokeWhereItWasLastPut) {
    // The stroke 200 lower, as it should look whole and cut, drawn there on a
    // page of its own.
    pages()->nextPage();
    drawStroke(row(500));
    const QImage whole = picture(scene());
    erase({200, 500});
    const QImage cut = picture(scene());
    ASSERT_TRUE(pages()->deletePage(1, 0));

    struct Case {
        const char* name;
        std::function<void()> run;  // leaves the erase as the newest step, applied
    };
    const Case cases[] = {
        {"dragged after the erase", [this] {
             erase({200, 300});
             dragStroke({300, 300}, {300, 500});
         }},
        {"dragged before the erase", [this] {
             dragStroke({300, 300}, {300, 500});
             erase({200, 500});
         }},
        {"dragged after the erase was undone", [this] {
             erase({200, 300});
             history()->undo();
             dragStroke({300, 300}, {300, 500});
             history()->redo();
         }},
        {"moved with the selection after the erase was undone", [this] {
             erase({200, 300});
             history()->undo();
             moveSelection({300, 300}, {300, 500});
             history()->redo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools()->setTool(ToolMode::Pen);
        drawStroke(row(300));
        c.run();
        EXPECT_EQ(differingPixels(picture(scene()), cut), 0) << "erased where it lies";
        history()->undo();
        EXPECT_EQ(differingPixels(picture(scene()), whole), 0) << "the erase undone";
        history()->redo();
        EXPECT_EQ(differingPixels(picture(scene()), cut), 0) << "the erase redone";
        startAfresh();
    }
}

// A clear redone after another clear took its strokes takes nothing, and its
// undo brings nothing back: the strokes come back once, with the other's undo.
TEST_F(History, AClearRedoneAfterAnotherClearBringsBackOnlyWhatItTook) {
    drawStroke(row(300));
    const QImage drawn = picture(scene());
    scene()->clearItems();
    history()->undo();
    scene()->clearItems();
    history()->redo();
    history()->undo();
    EXPECT_EQ(differingPixels(picture(scene()), blank), 0) << "the later clear still holds the stroke";
    history()->undo();
    EXPECT_EQ(differingPixels(picture(scene()), drawn), 0);
    EXPECT_EQ(scene()->groups().size(), 1);
}
