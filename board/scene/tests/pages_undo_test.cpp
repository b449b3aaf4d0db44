// Pages and the edit history: navigation with its usage reports, deleting
// pages (also the one shown), thumbnails, and undo/redo across pages with
// its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QGraphicsRectItem>
#include <QImage>
#include <QSignalSpy>

#include "board/canvas/ink_data_settings.h"
#include "board/canvas/spirits.h"
#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_manager.h"

namespace {

class Pages : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
    }
    PageManager* pages() { return PageManager::instance(); }
    UndoManager* history() { return UndoManager::instance(); }
    // Adds pages until there are `count`, then shows `index`.
    void makePages(int count, int index) {
        while (view->sceneCount() < count) pages()->nextPage();
        pages()->setCurrentIndex(index);
        services.reports.clear();
    }
    // The ids of the spirits that the vector page of `page` holds.
    std::vector<std::string> spiritIds(const GraphicsScene* page) {
        std::vector<std::string> ids;
        for (const VirtualCanvas::CSpirit* s : facade->manager().page(page->pageId())->spirits()) {
            ids.push_back(s->id());
        }
        return ids;
    }
};

// A child that reports its deletion, to see when its stroke group is freed
// (the flag outlives the test, whose page goes only after it).
class Sentinel : public QGraphicsRectItem {
 public:
    explicit Sentinel(std::shared_ptr<bool> gone) : gone_(std::move(gone)) {}
    ~Sentinel() override { *gone_ = true; }

 private:
    std::shared_ptr<bool> gone_;
};

std::shared_ptr<bool> watch(GraphicsStrokeItem* group) {
    auto gone = std::make_shared<bool>(false);
    group->addToGroup(new Sentinel(gone));
    return gone;
}

}  // namespace

TEST_F(Pages, StrokesAreFreedOnceNoUndoStepCanBringThemBack) {
    // Cleared strokes live while the clear can be undone, and go with its step.
    drawPieces(2, QPointF(10, 10));
    const std::shared_ptr<bool> clearedGone = watch(scene()->groups().front());
    scene()->clearItems();
    for (int i = 0; i < 29; ++i) drawPieces(2, QPointF(10, 40 + 10 * i));
    EXPECT_FALSE(*clearedGone) << "the clear can still be undone (its stroke's own step is gone)";
    drawPieces(2, QPointF(300, 10));
    EXPECT_TRUE(*clearedGone);

    // An undone stroke stays while it can be redone, new edits or not, and goes
    // once its step drops off the redo list.
    drawPieces(2, QPointF(500, 10));
    const std::shared_ptr<bool> undoneGone = watch(scene()->groups().back());
    history()->undo();
    drawPieces(2, QPointF(600, 10));
    EXPECT_FALSE(*undoneGone);
    for (int i = 0; i < 29; ++i) history()->undo();
    EXPECT_FALSE(*undoneGone) << "the 30th step on the redo list";
    history()->undo();
    EXPECT_TRUE(*undoneGone);
    for (int i = 0; i < 30; ++i) history()->redo();

    // A clear pushed onto a full history lets go of the oldest step, whose
    // stroke the clear itself still holds.
    ASSERT_EQ(history()->undoCount(), 30);
    const std::shared_ptr<bool> oldestGone = watch(scene()->groups().front());
    const int shown = scene()->groups().size();
    scene()->clearItems();
    EXPECT_FALSE(*oldestGone);
    history()->undo();
    EXPECT_EQ(scene()->groups().size(), shown);

    // What is left of the history still applies.
    for (int i = 0; i < 31; ++i) history()->undo();
    EXPECT_EQ(scene()->groups().size(), shown - 29);
    for (int i = 0; i < 31; ++i) history()->redo();
    EXPECT_EQ(scene()->groups().size(), 0) << "the clear is redone last";
}

TEST_F(Pages, TheVectorPageLetsGoOfAStrokeWithItsGroup) {
    makePages(2, 0);
    GraphicsScene* first = scene();
    GraphicsScene* second = view->sceneAt(1);
    drawPieces(2, QPointF(10, 10));
    drawPieces(2, QPointF(10, 40));
    const std::vector<std::string> cleared = spiritIds(first);
    ASSERT_EQ(cleared.size(), 2u);
    first->clearItems();

    // On the other page, strokes push the clear to the oldest step left; while
    // it can be undone, the strokes it took stay in the vector page.
    pages()->nextPage();
    for (int i = 0; i < 29; ++i) drawPieces(2, QPointF(10, 10 + 15 * i));
    for (int i = 0; i < 30; ++i) history()->undo();
    EXPECT_EQ(first->groups().size(), 2);
    EXPECT_EQ(spiritIds(first), cleared);
    for (int i = 0; i < 30; ++i) history()->redo();
    EXPECT_TRUE(first->groups().isEmpty());
    ASSERT_EQ(scene(), second);

    // The next step drops the clear's: its strokes leave the first page's
    // vector page, though another page is shown.
    drawPieces(2, QPointF(300, 10));
    EXPECT_TRUE(spiritIds(first).empty());
    EXPECT_EQ(spiritIds(second).size(), 30u);

    // An undone stroke stays in it, once, through a new step; it leaves once its
    // own step drops off the redo list.
    const std::string undone = spiritIds(second).back();
    history()->undo();
    drawPieces(2, QPointF(300, 40));
    std::vector<std::string> left = spiritIds(second);
    EXPECT_EQ(left.size(), 31u);
    EXPECT_EQ(std::count(left.begin(), left.end(), undone), 1);
    for (int i = 0; i < 30; ++i) history()->undo();
    left = spiritIds(second);
    EXPECT_EQ(left.size(), 30u);
    EXPECT_EQ(std::count(left.begin(), left.end(), undone), 0);

    // A deleted page's vector page keeps nothing.
    const std::string secondId = second->pageId();
    ASSERT_TRUE(pages()->deletePage(1, 0));
    EXPECT_TRUE(facade->manager().page(secondId)->spirits().empty());
}

TEST_F(Pages, NextAndPreviousMoveOrAppendWithTheirReports) {
    makePages(3, 2);
    QSignalSpy changed(view, &GraphicsView::sceneChanged);
    EXPECT_EQ(pages()->nextPage(), 3);
    EXPECT_EQ(view->sceneCount(), 4);
    EXPECT_EQ(scene(), view->sceneAt(3));
    EXPECT_FALSE(scene()->pageId().empty());
    EXPECT_EQ(modelPage()->id(), scene()->pageId());
    EXPECT_EQ(changed.size(), 0) << "an appended page is not announced";

    pages()->setCurrentIndex(1);
    EXPECT_EQ(pages()->nextPage(), 2);
    EXPECT_EQ(scene(), view->sceneAt(2));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.back().at(0).toInt(), 2);
    EXPECT_EQ(changed.back().at(1).toInt(), 1);
    EXPECT_EQ(modelPage()->id(), scene()->pageId());

    EXPECT_EQ(pages()->previousPage(), 1);
    EXPECT_EQ(services.eventIds(), (std::vector<std::string>{"0000000E", "0000000D", "0000000D"}));
    EXPECT_EQ(services.reports.front().moduleId, "0000001C");
    EXPECT_EQ(services.reports.front().oid, "u-42");
}

TEST_F(Pages, NavigationHidesTheFrameOfThePageItLandsOn) {
    makePages(2, 0);
    GraphicsStrokeItem* g = addRectGroup({QRectF(10, 10, 10, 10)});
    ItemTransformController* frame = scene()->sceneTools()->transformController();
    frame->selectStroke(g);
    EXPECT_EQ(pages()->previousPage(), 0);
    EXPECT_EQ(frame->opacity(), 1) << "nothing happens on the first page";
    EXPECT_TRUE(services.reports.empty());
    pages()->setCurrentIndex(0);
    EXPECT_EQ(frame->opacity(), 1);
    pages()->nextPage();
    pages()->previousPage();
    EXPECT_EQ(frame->opacity(), 0);
}

// A page shown again, whichever way, carries no selection from the earlier
// visit and takes the tool chosen meanwhile: a pen stroke begun where the
// selection's frame was, or on a stroke the select tool left draggable, draws
// and moves nothing.
TEST_F(Pages, APageShownAgainCarriesNoSelectionFromTheEarlierVisit) {
    struct Way {
        const char* name;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"the page bar", [this] { pages()->previousPage(); }},
        {"the page list", [this] { pages()->setCurrentIndex(0); }},
        {"the redo of a step there", [this] { history()->redo(); }},
        {"the deletion of the page shown", [this] { pages()->deletePage(1, 0); }},
    };
    for (const Way& way : ways) {
        for (const bool framed : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (framed ? ", a stroke selected" : ", the select tool taken"));
            makePages(2, 0);
            GraphicsScene* first = scene();
            drawStroke(row(300));
            GraphicsStrokeItem* stroke = first->groups().front();
            drawStroke(row(500));
            history()->undo();  // a step there to redo
            tools()->setTool(ToolMode::Select);
            if (framed) {
                mouse(QEvent::MouseButtonPress, {80, 280});
                mouse(QEvent::MouseMove, {420, 320});
                mouse(QEvent::MouseButtonRelease, {420, 320});
                ASSERT_EQ(first->sceneTools()->transformController()->selectedGroups().size(), 1);
            }
            const QRectF place = stroke->sceneBoundingRect();
            pages()->nextPage();
            tools()->setTool(ToolMode::Pen);
            way.run();
            ASSERT_EQ(scene(), first);
            ItemTransformController* frame = first->sceneTools()->transformController();
            EXPECT_EQ(frame->opacity(), 0);
            EXPECT_TRUE(frame->selectedGroups().isEmpty());
            EXPECT_EQ(stroke->parentItem(), nullptr) << "back among the page's strokes";

            const int steps = history()->undoCount();
            mouse(QEvent::MouseButtonPress, {250, 300});
            for (int y = 304; y <= 420; y += 4) mouse(QEvent::MouseMove, {250, y});
            mouse(QEvent::MouseButtonRelease, {250, 420});
            EXPECT_EQ(stroke->sceneBoundingRect(), place) << "the stroke stays where it was";
            EXPECT_EQ(stroke->pos(), QPointF(0, 0));
            EXPECT_TRUE(inkAt(first, {250, 400})) << "the pen drew";
            EXPECT_EQ(history()->undoCount(), steps + 1) << "the pen's stroke and nothing else";

            emptyBoard();
        }
    }
}

// A picture of a page (the thumbnails of the page list and the share dialog)
// shows its ink alone: no selection frame or handles, rubber band or eraser.
TEST_F(Pages, APagePictureShowsTheInkAlone) {
    drawStroke(row(300));
    drawStroke(row(500));
    const QImage ink = picture(scene());
    const QImage thumbnail = scene()->renderPixmap(QSize(160, 120)).toImage();
    SceneTools* shown = scene()->sceneTools();
    shown->transformController()->selectStroke(scene()->groups().front());
    shown->eraserItem()->setPos(200, 450);
    shown->eraserItem()->activate();
    shown->selectItem()->setStartPoint({500, 250});
    shown->selectItem()->dragTo({700, 550});
    ASSERT_FALSE(shown->showNothing());
    EXPECT_EQ(differingPixels(picture(scene()), ink), 0);
    EXPECT_EQ(differingPixels(scene()->renderPixmap(QSize(160, 120)).toImage(), thumbnail), 0);
}

TEST_F(Pages, SetCurrentIndexBeyondTheLastPageOnlyStoresIt) {
    makePages(2, 1);
    pages()->setCurrentIndex(2);
    EXPECT_EQ(pages()->currentIndex(), 2);
    EXPECT_EQ(scene(), view->sceneAt(1));
}

TEST_F(Pages, DeletingTheShownPageSwitchesTheModelToThePageNowShown) {
    makePages(3, 1);
    GraphicsScene* page0 = view->sceneAt(0);
    GraphicsScene* page2 = view->sceneAt(2);
    ASSERT_TRUE(pages()->deletePage(1, 1));
    EXPECT_EQ(view->sceneCount(), 2);
    EXPECT_EQ(scene(), page2);
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_EQ(modelPage()->id(), page2->pageId());

    // The next stroke goes into the shown page's vector page.
    drawPieces(3);
    EXPECT_EQ(page2->groups().size(), 1);
    EXPECT_EQ(modelPage()->spirits().size(), 1u);
    EXPECT_EQ(services.eventIds(), (std::vector<std::string>{"00000010", "00000002"}));

    // Deleting a page that is not shown keeps the shown one.
    ASSERT_TRUE(pages()->deletePage(0, 0));
    EXPECT_EQ(scene(), page2);
    EXPECT_EQ(pages()->currentIndex(), 0);
    (void)page0;

    // The only page stays, and an index beyond the last page removes nothing.
    EXPECT_FALSE(pages()->deletePage(0, 0));
    EXPECT_FALSE(pages()->deletePage(5, 0));
    EXPECT_EQ(view->sceneCount(), 1);
    EXPECT_EQ(scene(), page2);
    EXPECT_EQ(services.reports.back().eventId, "00000010");
}

TEST_F(Pages, ThumbnailsShowTheCurrentPagesFilledWithTheirBackground) {
    makePages(2, 0);
    tools()->setPenColour(Qt::red);
    addRectGroup({QRectF(100, 100, 50, 50)});
    scene()->setBackgroundColor(Qt::blue);

    auto thumbs = pages()->shareThumbnails();
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(thumbs[1]->pageNumber, 2);
    EXPECT_EQ(thumbs[1]->pageIndex, 1);
    const QImage small = thumbs[0]->smallPixmap().toImage();
    EXPECT_EQ(small.size(), QSize(160, 120));
    EXPECT_EQ(QColor(small.pixel(2, 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(small.pixel(25, 25)), QColor(Qt::red)) << "the stroke at (125, 125)";
    EXPECT_EQ(thumbs[0]->largePixmap().size(), QSize(400, 300));

    // Without a background brush the picture is white, never left unfilled.
    view->sceneAt(1)->setBackgroundBrush(Qt::NoBrush);
    const QImage blank = thumbs[1]->smallPixmap().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(80, 60), QPoint(159, 119)}) {
        EXPECT_EQ(blank.pixel(p), qRgb(255, 255, 255)) << p.x();
    }

    EXPECT_EQ(scene()->renderPixmap(0.01f).size(), QSize(40, 30));
    EXPECT_EQ(scene()->renderPixmap(2.0f).size(), QSize(800, 600));

    ASSERT_TRUE(pages()->deletePage(1, 0));
    EXPECT_TRUE(thumbs[1]->smallPixmap().isNull());
    EXPECT_TRUE(thumbs[1]->largePixmap().isNull());
}

TEST_F(Pages, UndoShowsThePageOfTheCommand) {
    makePages(3, 0);
    drawPieces(3);
    GraphicsScene* page0 = scene();
    pages()->nextPage();
    pages()->nextPage();
    ASSERT_EQ(scene(), view->sceneAt(2));

    history()->undo();
    EXPECT_EQ(scene(), page0);
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_TRUE(page0->groups().isEmpty());
    EXPECT_EQ(modelPage()->id(), page0->pageId());
    pages()->nextPage();
    history()->redo();
    EXPECT_EQ(scene(), page0);
    EXPECT_EQ(page0->groups().size(), 1);
}

// The history across new edits, pages and its limits of 30, as scripts on the
// board: "+A" draws the stroke A on the page shown, "+29" that many strokes of
// no name, "u" and "r" undo and redo (with a count: that many times), "p1"
// shows page 1 (appended when missing), "x1" deletes page 1. After the script
// each named stroke is on its page (in its pixels, its spirit in the vector
// page once), off it but kept (its spirit too: a step can bring it back), or
// freed (group and spirit gone).
TEST_F(Pages, HistoryRedoesAcrossNewEditsAndPagesWithinItsLimits) {
    enum State { Shown, Kept, Freed };
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::map<char, State> strokes;
        int undoCount, redoCount, page;
    };
    const Case cases[] = {
        {"undo A, draw B, redo", {"+A", "u", "+B", "r"}, {{'A', Shown}, {'B', Shown}}, 2, 0, 0},
        {"an undo onto a full redo list drops its oldest",
         {"+29", "+A", "u30", "+B", "u", "r"}, {{'A', Freed}, {'B', Shown}}, 1, 29, 0},
        {"a push onto a full undo list drops only its oldest",
         {"+A", "+29", "u", "+B", "+C", "r", "u30"}, {{'A', Shown}, {'B', Kept}, {'C', Kept}}, 0, 30, 0},
        {"undo and redo across pages", {"+A", "p1", "+B", "p0", "u", "u", "+C", "r", "r"},
         {{'A', Shown}, {'B', Shown}, {'C', Shown}}, 3, 0, 1},
        {"the steps of a deleted page are skipped", {"+A", "p1", "+B", "u", "p0", "u", "x1", "r", "r"},
         {{'A', Shown}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Stroke {
            GraphicsScene* page;
            QPoint at;
            std::string spirit;
            std::shared_ptr<bool> gone;
        };
        std::map<char, Stroke> drawn;
        int unnamed = 0;
        for (const std::string& step : c.script) {
            const int count = step.size() > 1 && std::isdigit(static_cast<unsigned char>(step[1]))
                                  ? std::stoi(step.substr(1)) : 1;
            if (step[0] == '+' && !std::isdigit(static_cast<unsigned char>(step[1]))) {
                const QPoint at(60 + 80 * (step[1] - 'A'), 60);
                drawPieces(2, at);
                GraphicsStrokeItem* g = scene()->groups().back();
                drawn[step[1]] = {scene(), at, g->spiritId(), watch(g)};
            } else if (step[0] == '+') {
                for (int i = 0; i < count; ++i, ++unnamed) drawPieces(2, QPointF(20 + 15 * (unnamed % 50), 400));
            } else if (step[0] == 'u') {
                for (int i = 0; i < count; ++i) history()->undo();
            } else if (step[0] == 'r') {
                for (int i = 0; i < count; ++i) history()->redo();
            } else if (step[0] == 'p') {
                while (view->sceneCount() <= count) pages()->nextPage();
                pages()->setCurrentIndex(count);
            } else if (step[0] == 'x') {
                ASSERT_TRUE(pages()->deletePage(count, 0));
            }
        }
        for (const auto& [name, expected] : c.strokes) {
            SCOPED_TRACE(std::string(1, name));
            const Stroke& st = drawn.at(name);
            const QImage pixels = st.page->renderPixmap(1.0f).toImage();
            const std::vector<std::string> ids = spiritIds(st.page);
            EXPECT_EQ(*st.gone, expected == Freed);
            EXPECT_EQ(QColor(pixels.pixel(st.at)) == QColor(Qt::white), expected == Shown);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), st.spirit), expected == Freed ? 0 : 1);
        }
        EXPECT_EQ(history()->undoCount(), c.undoCount);
        EXPECT_EQ(history()->redoCount(), c.redoCount);
        EXPECT_EQ(scene(), view->sceneAt(c.page));

        // A clean board for the next script.
        emptyBoard();
    }
}

// A step that leaves the history spares the strokes an eraser stroke under
// way still holds: its own step will.
TEST_F(Pages, AnEraserStrokeUnderWayKeepsTheStrokesItTouched) {
    for (int i = 0; i < 29; ++i) drawPieces(2, QPointF(20 + 15 * i, 400));
    drawPieces(2, QPointF(100, 100));
    GraphicsStrokeItem* touched = scene()->groups().back();
    const std::shared_ptr<bool> gone = watch(touched);
    tools()->setTool(ToolMode::Eraser);
    scene()->pressAt({100, 100});
    ASSERT_FALSE(scene()->eraseRecords().isEmpty());
    // The history goes on meanwhile (the toolbar's undo): the touched stroke's
    // step is undone and then drops off the redo list.
    for (int i = 0; i < 30; ++i) history()->undo();
    auto pan = std::make_shared<UndoRedo::PageMoveCommand>(scene(), QPointF(), QPointF());
    scene()->keepCommand(pan);
    history()->push(pan);
    history()->undo();
    EXPECT_EQ(history()->redoCount(), 30);
    EXPECT_FALSE(*gone);
    scene()->releaseAt({100, 100});
    history()->undo();  // the erase: the touched stroke gets its outline back
    EXPECT_FALSE(*gone);
}

// A page change while the pen is down ends the stroke on the page it was drawn
// on, as a release where the pen last was would: one stroke group with its
// spirit and its undo step, and no pen ink of it left outside the group. The
// view lets the pointer go with the page: the rest of its drag draws nothing on
// the page now shown.
TEST_F(Pages, APageChangeWhileThePenIsDownEndsTheStrokeOnItsPage) {
    struct Change {
        const char* name;
        int pages, from;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"the next page appended", 1, 0, [this] { pages()->nextPage(); }},
        {"the next page shown", 2, 0, [this] { pages()->nextPage(); }},
        {"the previous page shown", 2, 1, [this] { pages()->previousPage(); }},
        {"a page picked", 3, 2, [this] { pages()->setCurrentIndex(0); }},
    };
    // The page painted afresh, and painted without the pen's layer: where they
    // differ, the page shows pen ink that no stroke group holds.
    const auto inkOutsideGroups = [](GraphicsScene* page) {
        const QImage all = page->renderPixmap(1.0f).toImage();
        page->penLayer()->setVisible(false);
        const QImage groups = page->renderPixmap(1.0f).toImage();
        page->penLayer()->setVisible(true);
        int n = 0;
        for (int y = 0; y < all.height(); ++y)
            for (int x = 0; x < all.width(); ++x) n += all.pixel(x, y) != groups.pixel(x, y);
        return n;
    };
    const auto inkPixels = [this](GraphicsScene* page) {
        const QImage image = page->renderPixmap(1.0f).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == tools()->penColour();
        return n;
    };
    for (const Change& c : changes) {
        for (const bool drawsOn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (drawsOn ? ", the mouse dragged on" : ", the mouse lifted at once"));
            makePages(c.pages, c.from);
            GraphicsScene* left = scene();
            mouse(QEvent::MouseButtonPress, {100, 100});
            for (int i = 1; i <= 6; ++i) mouse(QEvent::MouseMove, {100 + 10 * i, 100 + 3 * i});
            ASSERT_GT(inkOutsideGroups(left), 0) << "the stroke under way is the pen's ink";

            c.run();
            GraphicsScene* shown = scene();
            ASSERT_NE(shown, left);
            if (drawsOn) mouse(QEvent::MouseMove, {300, 300});
            mouse(QEvent::MouseButtonRelease, {300, 300});
            EXPECT_FALSE(tools()->isBusy());

            // The page left holds the stroke as a finished one.
            ASSERT_EQ(left->groups().size(), 1);
            const std::string spirit = left->groups().front()->spiritId();
            EXPECT_EQ(spiritIds(left), std::vector<std::string>{spirit});
            EXPECT_TRUE(left->penPieces().empty());
            EXPECT_EQ(inkOutsideGroups(left), 0);
            EXPECT_GT(inkPixels(left), 0);
            EXPECT_TRUE(left->groups().front()->shape().intersects(QRectF(150, 110, 16, 14)))
                << "the stroke reaches where the pen last was on its page";

            // The page shown has no stroke of that drag.
            EXPECT_TRUE(shown->groups().isEmpty());
            EXPECT_TRUE(spiritIds(shown).empty());
            EXPECT_TRUE(shown->penPieces().empty());
            EXPECT_EQ(inkOutsideGroups(shown), 0);

            // Undone back to the page left, the stroke goes from it, and comes back.
            history()->undo();
            EXPECT_EQ(scene(), left);
            EXPECT_TRUE(left->groups().isEmpty());
            EXPECT_EQ(inkPixels(left), 0);
            history()->redo();
            EXPECT_EQ(left->groups().size(), 1);
            EXPECT_EQ(inkOutsideGroups(left), 0);

            // The next stroke on that page ends as a stroke of its own.
            drawPieces(3, QPointF(100, 400));
            EXPECT_EQ(left->groups().size(), 2);
            EXPECT_TRUE(left->penPieces().empty());
            EXPECT_EQ(inkOutsideGroups(left), 0);
            EXPECT_EQ(spiritIds(left).size(), 2u);

            // Back to an empty board for the next row.
            emptyBoard();
            ASSERT_EQ(history()->undoCount() + history()->redoCount(), 0);
        }
    }
}

// A rubber band under way when another page comes to the front ends on its
// own page, hidden and selecting nothing; its release on the page now shown
// does nothing, and a band drawn there afterwards selects as ever.
TEST_F(Pages, ARubberBandEndsWithItsPage) {
    struct Change {
        const char* name;
        bool undone;  // the newest stroke of page 1 undone before page 2 is shown
        std::function<void()> run;
    };
    const Change changes[] = {
        {"the page bar's previous", false, [this] { pages()->previousPage(); }},
        {"the page list", false, [this] { pages()->setCurrentIndex(0); }},
        {"an undo of a step on page 1", false, [this] { history()->undo(); }},
        {"a redo of a step on page 1", true, [this] { history()->redo(); }},
        {"the page deleted", false, [this] { pages()->deletePage(1, 0); }},
    };
    const auto band = [](GraphicsScene* page) { return page->sceneTools()->selectItem(); };
    const auto selected = [](GraphicsScene* page) {
        return page->sceneTools()->transformController()->selectedGroups().size();
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        emptyBoard();
        tools()->setTool(ToolMode::Pen);
        drawPieces(3, QPointF(100, 100));
        drawPieces(3, QPointF(100, 200));
        if (c.undone) history()->undo();
        makePages(2, 1);
        GraphicsScene* first = view->sceneAt(0);
        GraphicsScene* second = scene();
        tools()->setTool(ToolMode::Select);
        mouse(QEvent::MouseButtonPress, {50, 50});
        mouse(QEvent::MouseMove, {400, 300});
        ASSERT_GT(band(second)->opacity(), 0);

        c.run();
        ASSERT_EQ(scene(), first);
        if (view->indexOfScene(second) >= 0) {
            EXPECT_EQ(band(second)->opacity(), 0) << "the band left on page 2";
            EXPECT_EQ(selected(second), 0);
        }
        mouse(QEvent::MouseMove, {500, 400});
        mouse(QEvent::MouseButtonRelease, {500, 400});
        EXPECT_EQ(selected(first), 0) << "page 1's strokes selected by a band never drawn there";
        EXPECT_EQ(band(first)->opacity(), 0);
        EXPECT_EQ(tools()->tool(), ToolMode::Select);

        mouse(QEvent::MouseButtonPress, {50, 50});
        mouse(QEvent::MouseMove, {400, 300});
        mouse(QEvent::MouseButtonRelease, {400, 300});
        EXPECT_EQ(selected(first), first->groups().size());
        EXPECT_EQ(tools()->tool(), ToolMode::Transform);
    }
}

TEST_F(Pages, DeletedPageTakesItsCommandsAlong) {
    makePages(2, 0);
    drawPieces(2, QPointF(10, 10));
    pages()->nextPage();
    drawPieces(2, QPointF(10, 10));
    drawPieces(2, QPointF(10, 40));
    ASSERT_EQ(history()->undoCount(), 3);
    ASSERT_TRUE(pages()->deletePage(1, 0));
    EXPECT_EQ(history()->undoCount(), 1);
    history()->undo();
    EXPECT_TRUE(view->sceneAt(0)->groups().isEmpty());
}

TEST_F(Pages, ClearIsUndoneWithItsBackground) {
    drawPieces(2, QPointF(10, 10));
    drawPieces(2, QPointF(10, 40));
    tools()->setBackground(1, Qt::darkGreen);
    scene()->clearItems();
    EXPECT_TRUE(scene()->groups().isEmpty());
    EXPECT_EQ(looseItems(11), 0);
    EXPECT_EQ(modelPage()->spirits().size(), 2u) << "the vector page keeps its strokes";
    history()->undo();
    EXPECT_EQ(scene()->groups().size(), 2);
    EXPECT_EQ(scene()->backgroundColor(), QColor(Qt::darkGreen));
    history()->redo();
    EXPECT_TRUE(scene()->groups().isEmpty());
}

TEST_F(Pages, ClearOfASelectionTakesTheStrokesOutOfTheFrame) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(10, 10, 20, 20)});
    GraphicsStrokeItem* b = addRectGroup({QRectF(50, 10, 20, 20)});
    ItemTransformController* frame = scene()->sceneTools()->transformController();
    frame->selectGroups({a, b});
    scene()->clearItems();
    EXPECT_EQ(a->scene(), nullptr);
    EXPECT_EQ(a->parentItem(), nullptr);
    EXPECT_TRUE(frame->container()->childItems().isEmpty());
    history()->undo();
    EXPECT_EQ(a->scene(), scene());
    EXPECT_EQ(b->parentItem(), nullptr);
    EXPECT_EQ(scene()->groups(), (QList<GraphicsStrokeItem*>{a, b}));
    // A new selection dissolves the old container without bringing cleared strokes back.
    history()->redo();
    frame->selectStroke(addRectGroup({QRectF(200, 200, 20, 20)}));
    EXPECT_EQ(a->scene(), nullptr);
}

TEST_F(Pages, ImmediateClearDropsThePageHistory) {
    drawPieces(2, QPointF(10, 10));
    drawPieces(2, QPointF(10, 40));
    history()->undo();  // one stroke off the page, held only by its command
    GraphicsStrokeItem* g = scene()->groups().front();
    scene()->sceneTools()->transformController()->selectStroke(g);
    scene()->clearPage();
    EXPECT_TRUE(scene()->groups().isEmpty());
    EXPECT_EQ(looseItems(11), 0);
    EXPECT_TRUE(modelPage()->spirits().empty());
    EXPECT_EQ(history()->undoCount() + history()->redoCount(), 0);
    EXPECT_TRUE(scene()->sceneTools()->transformController()->selectedGroups().isEmpty());
    history()->redo();  // nothing left that points at a deleted stroke
    history()->undo();
}

namespace {

// The eraser steps of `page` among the steps that can be undone.
int eraseSteps(GraphicsScene* page) {
    int n = 0;
    for (const auto& c : UndoManager::instance()->undoList()) {
        const auto* erase = dynamic_cast<const UndoRedo::ItemEraseCommand*>(c.get());
        n += erase && erase->scene() == page;
    }
    return n;
}

}  // namespace

// An eraser stroke that the view leaves for another page ends on its own page
// as a release there would: one undo step whose undo brings back what it cut,
// nothing of it held on that page. The rest of the mouse's drag cuts nothing on
// the page reached; the page itself, moved on without a press (as by a caller
// of its own), starts an eraser stroke of its own there.
TEST_F(Pages, AnEraserStrokeCutByAPageChangeKeepsItsUndoStep) {
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"the next page shown", [this] { pages()->nextPage(); }},
        {"the page picked in the page list", [this] { pages()->setCurrentIndex(1); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        makePages(2, 0);
        GraphicsScene* left = scene();
        GraphicsScene* reached = view->sceneAt(1);
        drawStroke(row(300));
        pages()->setCurrentIndex(1);
        drawStroke(row(300));
        pages()->setCurrentIndex(0);
        const QImage whole = left->renderPixmap(1.0f).toImage();

        tools()->setTool(ToolMode::Eraser);
        mouse(QEvent::MouseButtonPress, {200, 300});
        mouse(QEvent::MouseMove, {260, 300});
        ASSERT_FALSE(inkAt(left, {230, 300}));
        c.run();
        ASSERT_EQ(scene(), reached);
        mouse(QEvent::MouseMove, {330, 300});
        EXPECT_TRUE(inkAt(reached, {330, 300})) << "the mouse's drag went on cutting";
        EXPECT_FALSE(tools()->isBusy());
        mouse(QEvent::MouseButtonRelease, {330, 300});
        EXPECT_EQ(eraseSteps(reached), 0);
        reached->moveAt({320, 300});
        reached->moveAt({330, 300});
        reached->releaseAt({330, 300});
        EXPECT_FALSE(tools()->isBusy());

        // The page left holds nothing of the stroke but its step.
        EXPECT_TRUE(left->eraseRecords().isEmpty());
        EXPECT_EQ(eraseSteps(left), 1);
        const QImage cut = left->renderPixmap(1.0f).toImage();
        EXPECT_TRUE(cut != whole);
        // The page reached has a stroke of its own where the eraser went on.
        EXPECT_TRUE(reached->eraseRecords().isEmpty());
        EXPECT_EQ(eraseSteps(reached), 1);
        EXPECT_FALSE(inkAt(reached, {330, 300}));

        // Undone, each stroke brings back what it cut; redone, cuts it again.
        for (int i = 0; i < 2; ++i) history()->undo();
        EXPECT_TRUE(left->renderPixmap(1.0f).toImage() == whole) << "the cut ink back";
        EXPECT_TRUE(inkAt(reached, {330, 300}));
        for (int i = 0; i < 2; ++i) history()->redo();
        EXPECT_TRUE(left->renderPixmap(1.0f).toImage() == cut) << "cut again";

        // A later eraser stroke on that page takes nothing of the first into its step.
        pages()->setCurrentIndex(0);
        scene()->pressAt({380, 300});
        scene()->releaseAt({380, 300});
        history()->undo();
        EXPECT_TRUE(left->renderPixmap(1.0f).toImage() == cut) << "the later stroke's own cut undone";

        tools()->setTool(ToolMode::Pen);
        emptyBoard();
    }
}

// Every stroke a page begins after a page change without a press (moved on by a
// caller of its own: the view lets its pointer go with the page) is a stroke of
// its own: its samples counted from 0 as at a press (the engine takes a sample
// for a stroke's start by its id), a spirit, a group and an undo step of its own,
// and one ink data record. Down from page A to B and back to A, the pen leaves
// three strokes.
TEST_F(Pages, ThePenDownAcrossPagesDrawsAStrokeOfItsOwnOnEachVisit) {
    setInkDataUserId("teacher");
    makePages(2, 1);
    GraphicsScene* b = scene();
    drawPieces(6, QPointF(100, 500));  // each page's own count went on to 6
    pages()->setCurrentIndex(0);
    GraphicsScene* a = scene();
    drawPieces(6, QPointF(100, 500));

    const auto visit = [this](int y) {
        const std::size_t first = engine.inputs.size() / 6;
        for (int x = 100; x <= 160; x += 10) scene()->moveAt(QPointF(x, y));
        const std::vector<std::string> columns = engine.sampleColumns(first);
        ASSERT_EQ(columns.size(), 6u);
        EXPECT_EQ(columns[2], "0") << "the point id of the stroke's first sample";
        EXPECT_EQ(columns[3], "1");
    };
    scene()->pressAt(QPointF(100, 100));
    for (int x = 110; x <= 160; x += 10) scene()->moveAt(QPointF(x, 100));
    pages()->nextPage();
    visit(200);
    pages()->previousPage();
    visit(300);
    scene()->releaseAt(QPointF(160, 300));

    for (GraphicsScene* page : {a, b}) {
        SCOPED_TRACE(page == a ? "page A" : "page B");
        ASSERT_EQ(page->groups().size(), page == a ? 3 : 2);
        std::vector<std::string> groupSpirits;
        for (GraphicsStrokeItem* g : page->groups()) groupSpirits.push_back(g->spiritId());
        std::vector<std::string> modelSpirits = spiritIds(page);
        std::sort(groupSpirits.begin(), groupSpirits.end());
        std::sort(modelSpirits.begin(), modelSpirits.end());
        EXPECT_EQ(groupSpirits, modelSpirits) << "a spirit of its own for every group";
    }

    // Each stroke goes alone with its own undo step, and the others keep their spirits.
    for (int left = 4; left >= 2; --left) {
        history()->undo();
        EXPECT_EQ(a->groups().size() + b->groups().size(), left);
        for (GraphicsScene* page : {a, b}) {
            const std::vector<std::string> ids = spiritIds(page);
            for (GraphicsStrokeItem* g : page->groups())
                EXPECT_EQ(std::count(ids.begin(), ids.end(), g->spiritId()), 1);
        }
    }

    // One ink data record per stroke: no stroke number twice on a page.
    facade->manager().collector().flushQueue();
    Json::Value rows(Json::arrayValue);
    facade->manager().collector().db().query("SELECT * FROM persist_log ORDER BY id", rows);
    std::vector<std::pair<int, int>> strokes;  // (page, stroke number)
    int page = -1;
    for (const Json::Value& r : rows) {
        if (r["type"].asInt() == 1) page = r["log"]["id"].asInt();
        if (r["type"].asInt() == 2) strokes.emplace_back(page, r["log"]["id"].asInt());
    }
    EXPECT_EQ(strokes, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 2}}));
    setInkDataUserId("");
}
