// The pen's newest segment shown ahead of the engine's outline: on screen at once,
// never part of the page, and gone from the screen (the window's painted pixels,
// not a fresh rendering) after every event that ends or interrupts a stroke.
#include <gtest/gtest.h>

#include <functional>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_manager.h"
#include "common/qt/ink_ahead.h"

namespace {

const QRgb kRed = qRgb(255, 0, 0);

class InkAhead : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
        tools()->setPenColour(QColor(kRed));
        tools()->setPenWidth(6);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    // What the window shows: the pixels it painted, stale ones included.
    QImage onScreen() {
        QTest::qWait(150);
        return QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    // The page as it is now, painted afresh.
    QImage afresh() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void expectScreenIsThePage(const char* after) {
        const QImage shown = onScreen(), page = afresh();
        ASSERT_EQ(shown.size(), page.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != page.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(differing, 0) << "pixels left on screen after " << after << " within (" << where.x() << ", "
                                << where.y() << ") " << where.width() << "x" << where.height();
    }
};

}  // namespace

TEST_F(InkAhead, TheNewestSegmentShowsAtOnceAndIsNeverPartOfThePage) {
    engine.emptyResults = true;  // whatever shows is ink ahead of the outline
    GraphicsScene* s = scene();
    s->pressAt({100, 100});
    EXPECT_EQ(onScreen().pixel(100, 100), kRed) << "a dot under the pen at the press";
    s->moveAt({140, 100});
    s->holdTimer()->stop();  // the pen rests, and no hold comes to take the segment
    ASSERT_NE(s->inkAhead(), nullptr);
    QImage shown = onScreen();
    for (int x : {100, 120, 140}) EXPECT_EQ(shown.pixel(x, 100), kRed) << x;
    EXPECT_NE(shown.pixel(120, 106), kRed) << "the pen's width, not more";

    // Not in the stroke, the page, the model's input or a page picture.
    EXPECT_TRUE(s->strokeItems().isEmpty());
    EXPECT_TRUE(s->tailItems().isEmpty());
    EXPECT_TRUE(s->groups().isEmpty());
    EXPECT_EQ(engine.inputs.size(), 2u * 6);
    EXPECT_NE(s->renderPixmap(1.0f).toImage().pixel(120, 100), kRed);
    EXPECT_EQ(s->inkAhead()->isVisible(), true) << "the page picture leaves it shown";

    // The next point moves it on: the old segment leaves the screen.
    s->moveAt({180, 100});
    s->holdTimer()->stop();
    shown = onScreen();
    EXPECT_NE(shown.pixel(115, 100), kRed);
    EXPECT_EQ(shown.pixel(160, 100), kRed);
    s->releaseAt({180, 100});
    EXPECT_EQ(s->inkAhead(), nullptr);
    EXPECT_EQ(UndoManager::instance()->undoCount(), 1) << "one step: the stroke";
    UndoManager::instance()->undo();
}

TEST_F(InkAhead, NoPixelOfItStaysAfterAnyEventThatEndsOrInterruptsTheStroke) {
    GraphicsScene* first = scene();
    view->addPage();  // a second page to switch to
    view->switchToScene(0);
    struct Event {
        const char* name;
        std::function<void(GraphicsScene*)> run;
    };
    const Event events[] = {
        {"the release", [](GraphicsScene* s) { s->releaseAt({260, 220}); }},
        {"a hold", [](GraphicsScene* s) { s->onTimeout(); }},
        {"a cancel (second finger)", [](GraphicsScene* s) { s->cancelStroke(); }},
        {"the board's clear", [](GraphicsScene* s) { s->clearItems(); }},
        {"the writing board's clear", [](GraphicsScene* s) { s->clearPage(); }},
        {"a page switch", [this](GraphicsScene*) { view->switchToScene(1); }},
    };
    // (A tool switch is refused while the pen draws on the board; after the release
    // the segment is gone already.)
    for (const Event& e : events) {
        SCOPED_TRACE(e.name);
        view->switchToScene(0);
        tools()->setBusy(false);
        tools()->setTool(ToolMode::Pen);
        GraphicsScene* s = first;
        s->pressAt({100, 200});
        s->moveAt({180, 210});
        s->moveAt({260, 220});
        s->holdTimer()->stop();  // the hold is a row of its own
        ASSERT_NE(s->inkAhead(), nullptr);
        ASSERT_EQ(onScreen().pixel(240, 218), kRed) << "painted before the event";
        e.run(s);
        EXPECT_EQ(s->inkAhead(), nullptr);
        view->switchToScene(0);
        expectScreenIsThePage(e.name);
        if (tools()->isBusy()) s->releaseAt({260, 220});
        // Back to an empty history and page for the next event.
        while (UndoManager::instance()->undoCount() > 0) UndoManager::instance()->undo();
        s->clearPage();
    }
}

TEST_F(InkAhead, AFinishedStrokeAndItsUndoShowExactlyThePage) {
    tools()->setBrushType(4);  // the engine's contours around every sample
    GraphicsScene* s = scene();
    std::vector<QPointF> points;
    for (int i = 0; i < 12; ++i) points.emplace_back(100 + 15 * i, 300 + (i % 3) * 4);
    s->pressAt(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        s->moveAt(points[i]);
        onScreen();  // painted with the ink ahead at every point
    }
    s->releaseAt(points.back());
    expectScreenIsThePage("the release");
    UndoManager::instance()->undo();
    expectScreenIsThePage("the undo");
    EXPECT_TRUE(s->groups().isEmpty());
}

TEST_F(InkAhead, APageAppendedOrShownWhileThePenIsDownGetsOnlyTheInkOfThePenOnIt) {
    engine.emptyResults = true;  // whatever red shows is provisional
    const auto redOutside = [](const QImage& image, const QRect& allowed) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kRed && !allowed.contains(x, y);
        return n;
    };
    const QRect nowhere(-10, -10, 1, 1);
    GraphicsScene* first = scene();
    first->pressAt({100, 200});
    first->moveAt({180, 210});
    first->holdTimer()->stop();
    ASSERT_NE(first->inkAhead(), nullptr);

    // The next page appended and shown: the first page keeps no segment, and
    // the new page's first segment is a dot where the pen is.
    view->addPage();
    GraphicsScene* second = scene();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->inkAhead(), nullptr);
    second->moveAt({300, 300});
    second->holdTimer()->stop();
    EXPECT_EQ(onScreen().pixel(300, 300), kRed);
    EXPECT_EQ(redOutside(onScreen(), QRect(290, 290, 21, 21)), 0) << "a segment from a point not on this page";

    // Back to the first page, the pen still down: its segment starts where the
    // pen arrives, not where the pen left the page.
    view->switchToScene(0);
    first->moveAt({400, 250});
    first->holdTimer()->stop();
    EXPECT_EQ(onScreen().pixel(400, 250), kRed);
    EXPECT_EQ(redOutside(onScreen(), QRect(390, 240, 21, 21)), 0);
    first->moveAt({420, 250});
    first->holdTimer()->stop();
    EXPECT_EQ(onScreen().pixel(410, 250), kRed) << "the next segment joins on";
    first->releaseAt({420, 250});

    // Nothing provisional on either page, painted afresh or on screen.
    for (int page : {1, 0}) {
        SCOPED_TRACE(page);
        view->switchToScene(page);
        EXPECT_EQ(redOutside(afresh(), nowhere), 0);
        expectScreenIsThePage("the release");
    }
    while (UndoManager::instance()->undoCount() > 0) UndoManager::instance()->undo();
}

// A fast stroke whose motions came as one: the press, one point far off (no
// outline yet) and the hold. The engine's first curve of a stroke ends halfway
// along it, hold or not: the segment stays under the resting pen.
TEST_F(InkAhead, AHoldWhoseOutlineStopsShortOfThePenLeavesTheSegmentShown) {
    engine.queuedResults = {{100, 100, 3, 1}, {}, {100, 100, 3, 1, 140, 100, 3, 1, 180, 100, 3, 1}};
    GraphicsScene* s = scene();
    s->pressAt({100, 100});
    s->moveAt({260, 100});
    s->onTimeout();
    ASSERT_EQ(engine.inputs.size(), 3u * 6) << "the hold resent the point";
    const QImage shown = onScreen();
    for (int x : {220, 258}) EXPECT_EQ(shown.pixel(x, 100), kRed) << "no ink between the outline and the pen at " << x;
    EXPECT_NE(s->inkAhead(), nullptr);

    // The next point moves it on as after any hold; the release takes it.
    s->moveAt({300, 100});
    s->holdTimer()->stop();
    EXPECT_EQ(onScreen().pixel(290, 100), kRed);
    s->releaseAt({300, 100});
    EXPECT_EQ(s->inkAhead(), nullptr);
    expectScreenIsThePage("the release");
    UndoManager::instance()->undo();
}

TEST_F(InkAhead, AfterAHoldTheNextPointShowsWithoutWaitingForTheNextHold) {
    engine.emptyResults = true;
    GraphicsScene* s = scene();
    s->pressAt({100, 100});
    s->moveAt({140, 100});
    onScreen();
    s->onTimeout();  // the pen rests: the hold resends the point
    onScreen();
    s->moveAt({180, 100});
    s->holdTimer()->stop();  // no further hold shows anything
    EXPECT_EQ(onScreen().pixel(178, 100), kRed) << "the segment after the rest";
    s->releaseAt({180, 100});
    UndoManager::instance()->undo();
}
