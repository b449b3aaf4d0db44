// The view paints a page's finished strokes from a picture it keeps of them:
// after every kind of change to the ink, what the window shows (its painted
// pixels) is what painting every stroke anew shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QTest>

#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_manager.h"

namespace {

class InkPicture : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        // The vector page answers eraser points only once it holds a stroke.
        tools()->setTool(ToolMode::Pen);
        drawPieces(2, QPointF(700, 550));
        UndoManager::instance()->undo();
        tools()->setPenColour(QColor(Qt::red));
    }
    // What the window shows: the pixels it painted (sooner than the picture's
    // own refresh after a change).
    QImage onScreen() {
        QTest::qWait(60);
        return QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    // Every stroke painted anew; the view then draws its picture afresh.
    QImage reference() {
        view->setInkPicture(false);
        const QImage page = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        view->setInkPicture(true);
        QTest::qWait(30);
        return page;
    }
    void expectScreenIsThePage(const std::string& after) {
        const QImage shown = onScreen(), page = reference();
        ASSERT_EQ(shown.size(), page.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = page.pixel(x, y);
                // Ink drawn onto a clear picture and laid over the background
                // may round an edge pixel apart by a step or two.
                if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
                    std::abs(qBlue(a) - qBlue(b)) > 3) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
            }
        EXPECT_EQ(differing, 0) << "after " << after << ": differs within (" << where.x() << ", " << where.y()
                                << ") " << where.width() << "x" << where.height();
    }
    void erase(QPointF from, QPointF to) {
        tools()->setTool(ToolMode::Eraser);
        scene()->updateEraserItem();
        scene()->pressAt(from);
        for (int i = 1; i <= 8; ++i) scene()->moveAt(from + (to - from) * i / 8.0);
        scene()->releaseAt(to);
        tools()->setTool(ToolMode::Pen);
    }
};

}  // namespace

TEST_F(InkPicture, TheWindowShowsThePageAfterEveryChangeOfItsInk) {
    tools()->setEraserWidth(20);
    tools()->setEraserHeight(20);
    UndoManager* history = UndoManager::instance();
    ItemTransformController* frame = scene()->sceneTools()->transformController();
    addRectGroup({QRectF(80, 80, 200, 30), QRectF(80, 200, 200, 30)});
    addRectGroup({QRectF(400, 80, 60, 200)});
    reference();  // the picture holds these two

    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a stroke drawn on top", [&] { drawPieces(4, QPointF(100, 90)); }},
        {"a stroke added over the others", [&] { addRectGroup({QRectF(60, 60, 300, 200)}); }},
        {"the added stroke undone", [&] { scene()->removeGroup(scene()->groups().back()); }},
        // (Between pixels: its antialiased edge reaches past its bounds' whole pixels.)
        {"a thin stroke added", [&] { addRectGroup({QRectF(100.4, 300.6, 300.2, 0.8)}); }},
        {"the thin stroke undone", [&] { scene()->removeGroup(scene()->groups().back()); }},
        {"an eraser sweep", [&] { erase({90, 95}, {300, 215}); }},
        {"the sweep undone", [&] { history->undo(); }},
        {"the sweep redone", [&] { history->redo(); }},
        {"a stroke moved", [&] { scene()->groups().front()->translateChildren(40, 30); }},
        {"a stroke hidden", [&] { scene()->groups().front()->setVisible(false); }},
        {"the stroke shown again", [&] { scene()->groups().front()->setVisible(true); }},
        // (The frame's dashes painted in parts differ from the frame painted whole,
        // picture or not: compared once the frame is gone.)
        {"", [&] { frame->selectGroups({scene()->groups().front()}); }},
        {"a selection frame let go", [&] { frame->clearSelection(); }},
        {"the page cleared", [&] { scene()->clearItems(); }},
        {"the clear undone", [&] { history->undo(); }},
        {"the page moved", [&] { scene()->moveOrigin(-30, -20); }},
        {"another page", [&] { PageManager::instance()->nextPage(); }},
        {"back to the first page", [&] { PageManager::instance()->setCurrentIndex(0); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        if (!name.empty()) expectScreenIsThePage(name);
    }

    // Once the page settles its picture is in use again, and a new stroke joins
    // it without making it stale (the scene's first notice to a new item is no change).
    QTest::qWait(400);
    const quint64 settled = scene()->inkRevision();
    const int strokes = scene()->groups().size();
    tools()->setTool(ToolMode::Pen);  // (the selection steps left another tool)
    drawPieces(4, QPointF(500, 400));
    ASSERT_EQ(scene()->groups().size(), strokes + 1);
    QTest::qWait(30);
    EXPECT_EQ(scene()->inkRevision(), settled) << "a new stroke is drawn into the picture, not the picture afresh";
    EXPECT_TRUE(view->inkPictureShown());
    expectScreenIsThePage("a stroke after the page settled");
    PageManager::instance()->nextPage();
    QTest::qWait(50);
    PageManager::instance()->setCurrentIndex(0);
    onScreen();
    EXPECT_TRUE(view->inkPictureShown()) << "a page shown again is painted from its picture";
}

TEST_F(InkPicture, APageNextToTheShownOneIsShownFromAPictureMadeWhileTheBoardIsIdle) {
    PageManager* pages = PageManager::instance();
    view->addPage();  // shown at once
    for (int i = 0; i < 150; ++i) addRectGroup({QRectF(40 + (i % 30) * 40, 60 + (i / 30) * 90, 30, 70)});
    GraphicsScene* full = scene();
    pages->setCurrentIndex(0);
    QTest::qWait(700);  // idle: the neighbour's picture is made in slices
    pages->nextPage();
    ASSERT_EQ(scene(), full);
    EXPECT_TRUE(view->inkPictureShown()) << "the page's picture was ready before it was shown";
    expectScreenIsThePage("a switch to a page made ahead");

    // A neighbour changed while another page is shown is made afresh.
    pages->setCurrentIndex(0);
    full->removeGroup(full->groups().front());
    full->groups().back()->translateChildren(15, 25);
    QTest::qWait(700);
    pages->nextPage();
    EXPECT_TRUE(view->inkPictureShown()) << "the changed page's picture was made again while idle";
    expectScreenIsThePage("a switch to a page changed while hidden");
}

// A page further off has no picture made ahead; the memory for its picture is
// made ready while the board is idle, and a tap on it draws into that memory.
TEST_F(InkPicture, MemoryForAFarPagesPictureIsMadeReadyWhileTheBoardIsIdle) {
    PageManager* pages = PageManager::instance();
    for (int page = 1; page <= 3; ++page) {
        view->addPage();
        for (int i = 0; i < 110; ++i) addRectGroup({QRectF(40 + (i % 30) * 40, 60 + (i / 30) * 90 + page * 7, 30, 70)});
    }
    pages->setCurrentIndex(0);
    EXPECT_FALSE(view->pictureMemoryReady());
    QTest::qWait(900);  // idle: the neighbour's picture, then the memory
    EXPECT_TRUE(view->pictureMemoryReady());
    pages->setCurrentIndex(3);
    QTest::qWait(30);
    EXPECT_TRUE(view->inkPictureShown());
    EXPECT_FALSE(view->pictureMemoryReady()) << "the far page's picture did not take the memory made ready";
    expectScreenIsThePage("a tap on a far page");
}

TEST_F(InkPicture, AFullPageNeededAtOnceIsDrawnBySeveralThreadsAsOneWouldDrawIt) {
    view->setPictureThreads(4);
    PageManager* pages = PageManager::instance();
    view->addPage();
    view->addPage();  // shown at once
    // Strokes across the rows where the picture is split between threads,
    // overlapping each other in their stacking order.
    for (int i = 0; i < 160; ++i) {
        const double x = 30 + (i % 40) * 24, y = 40 + (i / 40) * 150 + (i % 3) * 20;
        addRectGroup({QRectF(x, y, 30, 170), QRectF(x - 10, y + 80, 50, 12)});
    }
    drawPieces(12, QPointF(60, 60));
    scene()->groups()[7]->setOpacity(0.5);
    scene()->groups()[9]->setVisible(false);
    GraphicsScene* full = scene();
    pages->setCurrentIndex(0);
    onScreen();
    full->groups()[3]->translateChildren(5, 40);  // its picture is stale now
    pages->setCurrentIndex(2);
    ASSERT_EQ(scene(), full);
    onScreen();
    EXPECT_TRUE(view->inkPictureShown()) << "the page was shown from a picture drawn at once";
    expectScreenIsThePage("a switch to a full page without a picture");
}

// While the page shows only its picture and the pen, the pen's paints skip the
// scene's lookup of items; whatever they painted goes when the pen's pieces or
// the page's ink change, and an item someone else put on the page is painted.
TEST_F(InkPicture, ThePenOverAPagePaintedFromItsPictureLeavesNothingBehind) {
    UndoManager* history = UndoManager::instance();
    addRectGroup({QRectF(80, 120, 500, 30)});
    addRectGroup({QRectF(300, 60, 30, 300)});
    reference();
    QTest::qWait(400);  // the picture is current again
    ASSERT_TRUE(view->inkPictureShown());
    const int before = view->directPaints();
    auto across = [this](double y) {
        scene()->pressAt(QPointF(60, y));
        for (int i = 1; i <= 8; ++i) {
            scene()->moveAt(QPointF(60 + 60 * i, y + 12 * i));
            QTest::qWait(5);  // a paint per sample, as the pen comes
        }
        scene()->holdTimer()->stop();
    };
    // (Each comparison paints the whole view again: what a step checks is painted within it.)
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a stroke under way", [&] { across(100); }},
        {"a stroke cancelled", [&] { across(100), scene()->cancelStroke(); }},
        {"a stroke drawn and undone",
         [&] {
             across(140), scene()->releaseAt(QPointF(560, 236));
             QTest::qWait(20);
             history->undo();
         }},
        {"a stroke drawn and moved at once",
         [&] {
             across(140), scene()->releaseAt(QPointF(560, 236));
             QTest::qWait(20);
             scene()->groups().back()->translateChildren(40, 160);
         }},
        {"a stroke drawn and made smaller at once",
         [&] {
             across(140), scene()->releaseAt(QPointF(560, 236));
             QTest::qWait(20);
             scene()->groups().back()->scaleChildren(0.4, 0.4, QPointF(100, 150));
         }},
        {"a stroke drawn and dragged at once",
         [&] {
             across(140), scene()->releaseAt(QPointF(560, 236));
             QTest::qWait(20);
             scene()->groups().back()->moveBy(30, 200);  // as the selection tool drags it
         }},
        {"the page cleared under the pen", [&] { across(90), scene()->clearItems(); }},
        {"the clear undone", [&] { tools()->setBusy(false), history->undo(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        expectScreenIsThePage(name);
    }
    EXPECT_GT(view->directPaints(), before + 8) << "the pen's paints skipped the lookup";
    // The paint after a release skips it too.
    QTest::qWait(400);
    across(200);
    QTest::qWait(20);
    const int drawn = view->directPaints();
    scene()->releaseAt(QPointF(560, 296));
    QTest::qWait(20);
    EXPECT_GT(view->directPaints(), drawn) << "the release was painted through the scene";
    expectScreenIsThePage("a stroke released");

    // An item of someone else's: every paint goes through the scene then.
    QTest::qWait(400);
    auto* mark = scene()->addRect(QRectF(200, 200, 80, 80), QPen(Qt::NoPen), QBrush(Qt::blue));
    mark->setZValue(tools()->strokeZ() + 10);
    expectScreenIsThePage("an item added by another");
    tools()->setTool(ToolMode::Pen);
    across(180);
    scene()->releaseAt(QPointF(560, 276));
    expectScreenIsThePage("a stroke over the other's item");
    delete mark;

    // A pen that keeps drawing after the ink changed gets the picture back soon:
    // strokes added on top leave the ink as it is.
    history->undo();
    ASSERT_FALSE(view->inkPictureShown());
    scene()->pressAt(QPointF(60, 300));
    for (int i = 1; i <= 60 && !view->inkPictureShown(); ++i) {
        scene()->moveAt(QPointF(60 + 8 * i, 300 + i % 5));
        QTest::qWait(10);
    }
    EXPECT_TRUE(view->inkPictureShown()) << "the picture was put off for as long as the pen drew";
    scene()->releaseAt(QPointF(540, 300));
    expectScreenIsThePage("a stroke drawn while the picture was made again");
}

// The places the view's paints covered, each paint's as one rectangle.
class PaintedAreas : public QObject {
 public:
    std::vector<QRect> areas;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

// Once a paint of the whole view has drawn the pen's newest segment, the pen's
// own paints that follow cover the pen, not also the place where that segment was.
TEST_F(InkPicture, ThePensPaintsStayAtThePenAfterAPaintOfTheWholeView) {
    addRectGroup({QRectF(80, 500, 500, 30)});
    QTest::qWait(400);
    ASSERT_TRUE(view->inkPictureShown());
    scene()->pressAt(QPointF(60, 100));
    for (int i = 1; i <= 3; ++i) {
        scene()->moveAt(QPointF(60 + 40 * i, 100));
        QTest::qWait(5);
    }
    view->viewport()->repaint();
    PaintedAreas painted;
    view->viewport()->installEventFilter(&painted);
    for (int i = 4; i <= 24; ++i) {
        scene()->moveAt(QPointF(60 + 40 * i, 100));
        QTest::qWait(5);
    }
    view->viewport()->removeEventFilter(&painted);
    scene()->holdTimer()->stop();
    int pens = 0;
    for (const QRect& area : painted.areas) {
        if (area == view->viewport()->rect()) continue;  // (not the pen's)
        ++pens;
        EXPECT_LT(area.width(), 200) << "a paint of the pen covered " << area.x() << " to " << area.right();
    }
    EXPECT_GT(pens, 10);
    scene()->releaseAt(QPointF(1020, 100));
    expectScreenIsThePage("a stroke drawn over a paint of the whole view");
}
