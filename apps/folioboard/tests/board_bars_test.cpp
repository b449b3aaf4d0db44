// The main window's bars over the real board core: the page bar's buttons,
// counter and page list with the page operations the window carries out, the
// left bar's minimise and share, and the AI bar; and the bars and the page with
// the pen, fingers and the mouse as the window system hands them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/board_screenshot.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/thumbnail_list.h"
#include "apps/folioboard/tests/board_core.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/page_manager.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_manager.h"
#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/x11/pen_watch.h"
#include "testsupport/window_input.h"

namespace {

using Emitted = std::tuple<int, int, int>;  // current, pre, ItemAction

enum class Op { Next, Previous, Open, Tap, Close, Switch };
struct Step {
    Op op;
    int arg = 0;  // Tap: row; Close: page number of the entry; Switch: page index
};

// The board's screen: small, so that page pictures are quick to render (the
// bars' styles are those of the test screen, 1920 x 1080 at 96 DPI).
const QRect kBoard(0, 0, 960, 540);

// The main window with its bars and first page over a vector model whose ink
// engine is scripted, as start-up builds it.
class BoardBarsTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        ensureApplication();
        SingleApplication::registerMetaTypes();
        ASSERT_EQ(testScreen().width(), 1920);  // the bars' styles are made for it
    }
    void SetUp() override {
        core = std::make_unique<BoardCore>();
        window = std::make_unique<FolioBoard>(kBoard, nullptr);
        window->createLeftToolBar();
        window->createRightToolBar();
        window->createAIToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        view = window->view();
        bar = window->rightBar();
        QObject::connect(bar, &RightToolBar::itemChanged, [this](int current, int pre, FolioEnum::ItemAction a) {
            emitted.emplace_back(current, pre, a);
        });
        QObject::connect(window.get(), &FolioBoard::actionTopic, [this](FolioEnum::TopicAction t, FolioEnum::EnumAction a) {
            topics.emplace_back(t, a);
        });
    }
    void TearDown() override {
        window.reset();  // its pages take their commands out of the history
        core.reset();
        EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.op) {
                case Op::Next: QTest::mouseClick(bar->nextButton(), Qt::LeftButton); break;
                case Op::Previous: QTest::mouseClick(bar->previousButton(), Qt::LeftButton); break;
                case Op::Open: QTest::mousePress(bar->counterPanel(), Qt::LeftButton); break;
                case Op::Tap: bar->list()->onItemClicked(bar->list()->model()->index(s.arg, 0)); break;
                case Op::Close: closeButton(s.arg)->click(); break;
                case Op::Switch: PageManager::instance()->setCurrentIndex(s.arg); break;
            }
        }
    }
    QPushButton* closeButton(int page) {
        ThumbnailItme* entry = bar->list()->entry(page - 1);
        EXPECT_TRUE(entry);
        return entry ? entry->findChild<QPushButton*>() : nullptr;
    }
    int shownIndex() const { return view->indexOfScene(view->graphicsScene()); }
    int markedRow() const {
        int marked = -1;
        for (int row = 0; row < bar->list()->entryCount(); ++row) {
            if (bar->list()->entry(row)->isSelected()) {
                EXPECT_EQ(marked, -1) << "one row marked";
                marked = row;
            }
            EXPECT_EQ(bar->list()->entry(row)->index(), row + 1) << "row r shows page r + 1";
        }
        return marked;
    }
    QString counter(int current, int total) const {
        return QStringLiteral("<font color = #ffffff >%1</font><font color =#ffffff >/%2</font>").arg(current).arg(total);
    }
    void drawPieces(int pieces) {
        GraphicsScene* scene = view->graphicsScene();
        scene->pressAt(QPointF(100, 100));
        for (int i = 1; i + 1 < pieces; ++i)
            scene->moveAt(QPointF(100 + i, 100));
        scene->releaseAt(QPointF(100 + pieces, 100));
    }

    std::unique_ptr<BoardCore> core;
    std::unique_ptr<FolioBoard> window;
    GraphicsView* view = nullptr;
    RightToolBar* bar = nullptr;
    std::vector<Emitted> emitted;
    std::vector<std::pair<int, int>> topics;  // actionTopic (topic, action)
};

const std::vector<Step> kFiveOnThree = {{Op::Next}, {Op::Next}, {Op::Next}, {Op::Next}, {Op::Previous}, {Op::Previous}};
std::vector<Step> nextTimes(int n) { return std::vector<Step>(n, Step{Op::Next}); }

struct Row {
    const char* name;
    std::vector<Step> before, steps;
    int page, pages;  // the counter afterwards
    std::optional<Emitted> last;  // the last itemChanged of `steps`, none when nothing was emitted
    int entries, marked;
};

TEST_F(BoardBarsTest, OperationSequences) {
    auto plus = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Row rows[] = {
        {"new bar, next adds a page", {}, {{Op::Next}}, 2, 2, Emitted{1, 0, 32}, 1, 0},
        {"page 3 of 5, next", kFiveOnThree, {{Op::Next}}, 4, 5, Emitted{3, 2, 32}, 5, 3},
        {"page 19 of 20, next", plus(nextTimes(19), {{Op::Previous}}), {{Op::Next}}, 20, 20, Emitted{19, 18, 32}, 20, 19},
        {"page 20 of 20, next is ignored", nextTimes(19), {{Op::Next}}, 20, 20, std::nullopt, 19, 18},
        {"previous on page 1 is inert", {}, {{Op::Previous}}, 1, 1, std::nullopt, 0, -1},
        {"list on 3 of 5, close 2", plus(kFiveOnThree, {{Op::Open}}), {{Op::Close, 2}}, 2, 4, Emitted{1, 1, 2}, 4, 1},
        {"list on 3 of 5, close 4", plus(kFiveOnThree, {{Op::Open}}), {{Op::Close, 4}}, 3, 4, Emitted{2, 3, 2}, 4, 2},
        {"list on 3 of 5, close 3", plus(kFiveOnThree, {{Op::Open}}), {{Op::Close, 3}}, 3, 4, Emitted{2, 2, 2}, 4, 2},
        {"list on 5 of 5, close 5", plus(nextTimes(4), {{Op::Open}}), {{Op::Close, 5}}, 4, 4, Emitted{3, 4, 2}, 4, 3},
        {"closing the only entry", {{Op::Open}}, {{Op::Close, 1}}, 1, 1, std::nullopt, 1, 0},
        {"tapping the current row", plus(kFiveOnThree, {{Op::Open}}), {{Op::Tap, 2}}, 3, 5, std::nullopt, 5, 2},
        {"tapping another row", plus(kFiveOnThree, {{Op::Open}}), {{Op::Tap, 0}}, 1, 5, Emitted{0, 2, 8}, 5, 0},
        {"a scene switch", kFiveOnThree, {{Op::Switch, 1}}, 2, 5, std::nullopt, 5, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        run(row.before);
        emitted.clear();
        run(row.steps);
        EXPECT_EQ(bar->counterText(), counter(row.page, row.pages));
        if (row.last) {
            ASSERT_FALSE(emitted.empty());
            EXPECT_EQ(emitted.back(), *row.last);
        } else {
            EXPECT_TRUE(emitted.empty());
        }
        EXPECT_EQ(PageManager::instance()->currentIndex(), row.page - 1);
        EXPECT_EQ(shownIndex(), row.page - 1);
        EXPECT_EQ(view->sceneCount(), row.pages);
        EXPECT_EQ(bar->list()->entryCount(), row.entries);
        EXPECT_EQ(markedRow(), row.marked);
    }
}

TEST_F(BoardBarsTest, ButtonsFollowThePageLimit) {
    const QColor white(QStringLiteral("#ffffff"));
    EXPECT_EQ(bar->nextButton()->svgPath(), ":/FolioBoard/Resources/images/omra-baiban-add.svg");
    EXPECT_TRUE(bar->previousButton()->isDisabled());
    EXPECT_EQ(bar->previousButton()->disabledIconColour(), white) << "page 1 looks the same, but does not react";
    run(nextTimes(18));
    EXPECT_FALSE(bar->nextButton()->isDisabled());
    EXPECT_EQ(bar->nextButton()->svgPath(), ":/FolioBoard/Resources/images/omra-baiban-add.svg");
    run(nextTimes(1));
    EXPECT_TRUE(bar->nextButton()->isDisabled());
    EXPECT_EQ(bar->nextButton()->svgPath(), ":/FolioBoard/Resources/images/omra-baiban-right.svg");
    EXPECT_EQ(bar->nextButton()->disabledIconColour(), QColor(QStringLiteral("#d9d9d9")));
    run({{Op::Previous}});
    EXPECT_FALSE(bar->nextButton()->isDisabled());
    EXPECT_EQ(bar->nextButton()->svgPath(), ":/FolioBoard/Resources/images/omra-baiban-right.svg");
    EXPECT_FALSE(bar->previousButton()->isDisabled());
}

TEST_F(BoardBarsTest, StrokeAfterDeletingTheShownPageLandsOnThePageNowShown) {
    run(kFiveOnThree);
    run({{Op::Open}, {Op::Close, 3}});
    GraphicsScene* shown = view->graphicsScene();
    ASSERT_EQ(shown, view->sceneAt(2));
    ToolState::instance()->setTool(ToolMode::Pen);
    drawPieces(3);
    EXPECT_EQ(shown->groups().size(), 1);
    EXPECT_EQ(core->facade->manager().currentPage()->id(), shown->pageId());
    EXPECT_EQ(core->facade->manager().currentPage()->spirits().size(), 1u);
    UndoManager::instance()->undo();
    EXPECT_TRUE(shown->groups().isEmpty());
}

// A toolbar word that comes while the pen is down: the stroke is drawn with the
// pen to its end, and from its end on the board has the tool chosen last, which
// the window's own record names; the same word again, and any other, still work.
TEST_F(BoardBarsTest, AToolWordMidStrokeIsTheBoardsToolFromTheStrokesEnd) {
    const auto word = [this](FolioEnum::EnumAction a) { window->onToolSignals(FolioEnum::SourceBus, a, Json::Value()); };
    const auto board = [] { return ToolState::instance()->tool(); };
    GraphicsScene* scene = view->graphicsScene();
    ASSERT_EQ(board(), ToolMode::Pen);
    scene->pressAt(QPointF(100, 100));
    scene->moveAt(QPointF(150, 100));
    word(FolioEnum::ActionEraser);
    scene->moveAt(QPointF(200, 100));
    EXPECT_EQ(board(), ToolMode::Pen) << "the stroke keeps its tool";
    scene->releaseAt(QPointF(200, 100));
    EXPECT_EQ(scene->groups().size(), 1);
    EXPECT_EQ(board(), ToolMode::Eraser);
    EXPECT_EQ(window->toolMode(), 4);

    struct Row {
        FolioEnum::EnumAction word;
        ToolMode tool;
        int mode;
    };
    for (const Row& r : {Row{FolioEnum::ActionEraser, ToolMode::Eraser, 4}, Row{FolioEnum::ActionPen, ToolMode::Pen, 2},
                         Row{FolioEnum::ActionSelect, ToolMode::Select, 1}, Row{FolioEnum::ActionPen, ToolMode::Pen, 2}}) {
        word(r.word);
        EXPECT_EQ(board(), r.tool) << r.word;
        EXPECT_EQ(window->toolMode(), r.mode) << r.word;
    }

    // Two words in one stroke: the last one counts.
    scene->pressAt(QPointF(100, 300));
    word(FolioEnum::ActionSelect);
    word(FolioEnum::ActionEraser);
    scene->moveAt(QPointF(200, 300));
    scene->releaseAt(QPointF(200, 300));
    EXPECT_EQ(scene->groups().size(), 2);
    EXPECT_EQ(board(), ToolMode::Eraser);
    EXPECT_EQ(window->toolMode(), 4);
}

// Waits (at most a second) until the list's slide has ended at x.
bool slidTo(QWidget* list, int x) {
    for (int i = 0; i < 100 && list->x() != x; ++i)
        QTest::qWait(10);
    return list->x() == x;
}

TEST_F(BoardBarsTest, CounterSlidesTheListInAndOtherTopicsSlideItOut) {
    run(kFiveOnThree);
    core->services.reports.clear();
    ThumbnailList* list = bar->list();
    const int in = kBoard.width() - 1 - list->width();
    const int out = kBoard.width();
    EXPECT_EQ(list->x(), kBoard.width() + 1) << "waits outside the screen";

    run({{Op::Open}});
    EXPECT_TRUE(bar->isListShown());
    EXPECT_TRUE(slidTo(list, in));
    ASSERT_EQ(core->services.eventIds(), std::vector<std::string>{"0000000F"});
    EXPECT_EQ(core->services.reports[0].moduleId, "0000001C");
    EXPECT_EQ(core->services.reports[0].oid, "u-42");

    run({{Op::Tap, 0}});
    EXPECT_TRUE(bar->isListShown()) << "selecting keeps the list in";
    run({{Op::Close, 2}});
    EXPECT_TRUE(bar->isListShown()) << "deleting keeps the list in";

    // What the window reports on its actionTopic closes the list: the view
    // touched, a tool word, a left-bar action, the window shown.
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"view", [&] { emit view->triggered(view); }},
        {"tool", [&] { window->onToolSignals(FolioEnum::SourceBus, FolioEnum::ActionPen, Json::Value()); }},
        {"left bar", [&] { window->onLeftBarAction(FolioEnum::ActionShareDialog); }},
        {"window", [&] { window->showWindow(); }},
        {"next", [&] { run({{Op::Next}}); }},
        {"previous", [&] { run({{Op::Previous}}); }},
    };
    for (const auto& [name, close] : closers) {
        if (!bar->isListShown())
            run({{Op::Open}});
        ASSERT_TRUE(bar->isListShown());
        close();
        EXPECT_FALSE(bar->isListShown()) << name;
        EXPECT_TRUE(slidTo(list, out)) << name;
    }
    run({{Op::Open}, {Op::Open}});
    EXPECT_FALSE(bar->isListShown()) << "a second counter press slides it out";
}

// A row's picture as the list holds it; null when it has none.
QImage rowPicture(ThumbnailList* list, int row) {
    ThumbnailItme* entry = list->entry(row);
    const QLabel* label = entry ? entry->findChild<QLabel*>(QStringLiteral("pixmap")) : nullptr;
    return label ? label->pixmap(Qt::ReturnByValue).toImage() : QImage();
}

bool shows(const QImage& picture, const QColor& colour) {
    return !picture.isNull() && near(picture.pixelColor(picture.width() / 4, picture.height() / 4), colour);
}

TEST_F(BoardBarsTest, PictureOfAPageLeftComesAfterTheSwitchAtTheRowsSize) {
    const QColor red(Qt::red), green(Qt::green);
    ThumbnailList* list = bar->list();
    view->graphicsScene()->setBackgroundColor(red);
    run({{Op::Next}});
    ASSERT_EQ(shownIndex(), 1);
    ASSERT_TRUE(list->entry(0));
    EXPECT_FALSE(shows(rowPicture(list, 0), red)) << "no picture is made before the new page is shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->picturesPending(); }, 1000));
    const QImage first = rowPicture(list, 0);
    EXPECT_TRUE(shows(first, red));
    EXPECT_EQ(first.size(), list->entry(0)->pictureSize());

    // A change of page 1 reaches its row after page 1 is left again.
    run({{Op::Previous}});
    view->graphicsScene()->setBackgroundColor(green);
    run({{Op::Next}});
    EXPECT_TRUE(shows(rowPicture(list, 0), red)) << "the old picture until the new page is shown";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(rowPicture(list, 0), green); }, 1000));
}

TEST_F(BoardBarsTest, QuickDeletesAddsAndSwitchesLeaveEveryRowWithItsOwnPage) {
    // Each page its own background; nothing waits between the steps.
    int hue = 0;
    auto paint = [&] { view->graphicsScene()->setBackgroundColor(QColor::fromHsv((hue += 37) % 360, 255, 255)); };
    paint();
    for (int i = 0; i < 5; ++i) {
        run({{Op::Next}});
        paint();
    }
    run({{Op::Open}, {Op::Close, 2}, {Op::Tap, 3}, {Op::Close, 1}});
    paint();
    run({{Op::Previous}, {Op::Next}, {Op::Next}, {Op::Tap, 0}, {Op::Close, 4}});
    paint();
    run({{Op::Next}});
    paint();
    run({{Op::Open}, {Op::Open}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->picturesPending(); }, 1000));

    ThumbnailList* list = bar->list();
    ASSERT_EQ(list->entryCount(), view->sceneCount());
    for (int row = 0; row < list->entryCount(); ++row)
        EXPECT_TRUE(shows(rowPicture(list, row), view->sceneAt(row)->backgroundColor())) << "row " << row;
}

TEST_F(BoardBarsTest, ListFitsALowScreen) {
    const QRect low(0, 0, 1920, 900);  // lower than 883 + 2 x 107
    ViewThumbnailFactory factory(low);
    RightToolBar lowBar(low, window.get());
    lowBar.setThumbnailFactory(&factory);
    EXPECT_EQ(lowBar.list()->geometry(), QRect(1921, 107, 240, 900 - 2 * 107));
    EXPECT_EQ(bar->list()->geometry(), QRect(961, 107, 240, 540 - 2 * 107));
    RightToolBar tallBar(QRect(0, 0, 1920, 1200), window.get());
    tallBar.setThumbnailFactory(&factory);
    EXPECT_EQ(tallBar.list()->geometry(), QRect(1921, 1200 - 883 - 107, 240, 883));
    EXPECT_EQ(lowBar.geometry(), QRect(1920 - 240, 900 - 78, 240, 78));
}

// The window's notices in the order they go out.
class Notices {
 public:
    explicit Notices(FolioBoard* window) {
        QObject::connect(window, &FolioBoard::windowVisibleChange,
                         [this](bool v) { list << QStringLiteral("visible %1").arg(v); });
        QObject::connect(window, &FolioBoard::actionTopic, [this](FolioEnum::TopicAction t, FolioEnum::EnumAction a) {
            list << QStringLiteral("topic %1/%2").arg(t).arg(a);
        });
    }
    QStringList list;
};

void clickAndWait(TextButton* button) {
    QSignalSpy clicked(button, &TextButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(clicked.wait(1000));
}

TEST_F(BoardBarsTest, BarsStandInTheirCorners) {
    EXPECT_EQ(window->leftBar()->geometry(), QRect(0, 540 - 78, 170, 78));
    EXPECT_EQ(window->rightBar()->geometry(), QRect(960 - 240, 540 - 78, 240, 78));
    EXPECT_EQ(window->aiBar()->geometry(), QRect(960 - 78 - 253, 540 - 78, 78, 78));
}

TEST_F(BoardBarsTest, MinimiseHidesTheWindowAndSaysSoFirst) {
    window->show();
    Notices notices(window.get());
    QSignalSpy trigger(window->leftBar(), &LeftToolBar::actionTrigger);
    clickAndWait(window->leftBar()->minimiseButton());
    ASSERT_EQ(trigger.size(), 1);
    EXPECT_EQ(trigger[0][0].toInt(), FolioEnum::ActionHide);
    EXPECT_EQ(notices.list.join(", "), "topic 3/31, visible 0, topic 5/31");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BoardBarsTest, ShareSavesAScreenshotAndOpensNothing) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    screenshot::setClock([] { return QDateTime(QDate(2025, 3, 3), QTime(9, 7, 5)); });
    screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:1/"));  // nobody listens
    const int windows = QApplication::topLevelWidgets().size();
    Notices notices(window.get());
    QSignalSpy trigger(window->leftBar(), &LeftToolBar::actionTrigger);

    clickAndWait(window->leftBar()->shareButton());
    ASSERT_EQ(trigger.size(), 1);
    EXPECT_EQ(trigger[0][0].toInt(), FolioEnum::ActionScreenshot);
    EXPECT_EQ(notices.list.join(", "), "topic 3/34");
    const QImage picture(dir.filePath("screenshots/2025-3-3-9-7-5.png"));
    EXPECT_EQ(picture.size(), QSize(960, 540));
    EXPECT_EQ(picture.pixelColor(20, 530), picture.pixelColor(20, 300)) << "no left bar in the picture";
    EXPECT_EQ(picture.pixelColor(950, 530), picture.pixelColor(950, 300)) << "no page bar in the picture";
    EXPECT_FALSE(window->leftBar()->isHidden());
    EXPECT_FALSE(window->rightBar()->isHidden());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "no dialog";

    screenshot::setClock({});
    screenshot::setEndpoint(QStringLiteral("ws://127.0.0.1:12122/"));
    QDir::setCurrent(previous);
}

TEST_F(BoardBarsTest, AiBarComesWithTheLogin) {
    QToolBar* ai = window->aiBar();
    EXPECT_TRUE(ai->isHidden()) << "nobody has logged in";
    topics.clear();
    window->onToolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value());
    EXPECT_FALSE(ai->isHidden());
    window->onToolSignals(FolioEnum::SourceBus, FolioEnum::ActionLoginDone, Json::Value());
    EXPECT_FALSE(ai->isHidden());
    EXPECT_TRUE(topics.empty()) << "action 61 is never reported";

    auto* button = ai->findChild<TextButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "AI工具板");
    EXPECT_FALSE(window->aiBoardOpen());
    clickAndWait(button);
    EXPECT_TRUE(window->aiBoardOpen());
}

// The window shown, with its pointers as the window system hands them to the program
// (the mouse, the pen as tablet events, fingers as touch), and the program's guard of
// its windows installed as its main installs it; the guard's clock and its watch of
// the pen elsewhere on the screen are the test's.
class BarsPointers : public BoardBarsTest {
 protected:
    enum class Pen { Down, Hovered, Away };

    void SetUp() override {
        BoardBarsTest::SetUp();
        guard = PointerGuard::install();
        guard->setClock(&penClock);
        guard->setPenWatch(std::make_unique<platform::FakePenWatch>());
        ToolState::instance()->setTool(ToolMode::Pen);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        input = std::make_unique<testsupport::WindowInput>(window.get());
        // The pen of an earlier case off the tablet and long gone.
        input->penLeaves();
        penClock.advance(10000);
    }
    void TearDown() override {
        input.reset();
        guard->setPenWatch(nullptr);
        guard->setClock(nullptr);
        BoardBarsTest::TearDown();
    }
    void fresh() {
        TearDown();
        SetUp();
    }

    QPoint on(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    QPoint onPage(int x, int y) const { return view->viewport()->mapTo(window.get(), QPoint(x, y)); }
    QPointF inScene(int x, int y) const { return view->mapToScene(QPoint(x, y)); }
    int pageShown() const { return view->indexOfScene(view->graphicsScene()); }

    void mouseAt(QEvent::Type type, QPoint at) {
        const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
        input->mouse(type, at, press || release ? Qt::LeftButton : Qt::NoButton,
                     release ? Qt::NoButton : Qt::LeftButton);
    }
    // A stroke of the mouse, the pen or a finger along the row y of the page.
    void mouseStroke(int y) {
        mouseAt(QEvent::MouseButtonPress, onPage(100, y));
        for (int x = 150; x <= 400; x += 50)
            mouseAt(QEvent::MouseMove, onPage(x, y));
        mouseAt(QEvent::MouseButtonRelease, onPage(400, y));
    }
    void penStroke(int y) {
        input->pen(onPage(100, y), Qt::NoButton);
        for (int x = 100; x <= 400; x += 50)
            input->pen(onPage(x, y), Qt::LeftButton);
        input->pen(onPage(400, y), Qt::NoButton);
    }
    void fingerStroke(int y) {
        input->touch({{1, onPage(100, y), Qt::TouchPointPressed}});
        for (int x = 150; x <= 400; x += 50)
            input->touch({{1, onPage(x, y), Qt::TouchPointMoved}});
        input->touch({{1, onPage(400, y), Qt::TouchPointReleased}});
    }

    platform::FakeClock penClock{100000};
    PointerGuard* guard = nullptr;
    std::unique_ptr<testsupport::WindowInput> input;
};

// A hand on the glass beside the pen works no bar: the page bar's next (here, add)
// and the left bar's minimise, whether the pen writes on the page or hovered 100 ms
// before. With the pen away 2 s the same touch works them as a finger should. After
// each: the ink and on which page it lies, the pages and the page shown, the window
// shown, the tool, and a press on the page drawing.
TEST_F(BarsPointers, APalmWorksNoBarWhileThePenIsNear) {
    for (const Pen pen : {Pen::Down, Pen::Hovered, Pen::Away}) {
        for (const bool minimise : {false, true}) {
            SCOPED_TRACE(std::string(minimise ? "minimise" : "next") +
                         (pen == Pen::Down      ? ", the pen writing"
                          : pen == Pen::Hovered ? ", the pen hovering 100 ms before"
                                                : ", the pen away 2 s"));
            fresh();
            mouseStroke(100);  // ink on the page
            TextButton* button = minimise ? window->leftBar()->minimiseButton() : bar->nextButton();
            QSignalSpy pressed(button, &TextButton::triggered);
            QSignalSpy clicked(button, &TextButton::clicked);

            input->pen(onPage(100, 200), Qt::NoButton);
            if (pen == Pen::Down) {
                input->pen(onPage(100, 200), Qt::LeftButton);
                input->pen(onPage(200, 200), Qt::LeftButton);
            } else if (pen == Pen::Hovered) {
                penClock.advance(100);
            } else {
                input->penLeaves();
                penClock.advance(2000);
            }
            input->fingerTap(on(button));
            if (pen == Pen::Down) {
                input->pen(onPage(300, 200), Qt::LeftButton);
                input->pen(onPage(300, 200), Qt::NoButton);
            }

            const bool acts = pen == Pen::Away;
            EXPECT_EQ(pressed.count(), acts ? 1 : 0) << "the button pressed";
            // (The button clicks once it has sprung back from a press.)
            if (pressed.count() > 0 && clicked.isEmpty()) {
                EXPECT_TRUE(clicked.wait(5000));
            }
            EXPECT_EQ(window->isVisible(), !(acts && minimise)) << "the window shown";
            EXPECT_EQ(view->sceneCount(), acts && !minimise ? 2 : 1) << "the pages";
            EXPECT_EQ(pageShown(), acts && !minimise ? 1 : 0) << "the page shown";
            EXPECT_EQ(view->sceneAt(0)->groups().size(), pen == Pen::Down ? 2 : 1) << "the ink on page 1";
            if (view->sceneCount() > 1) {
                EXPECT_TRUE(view->sceneAt(1)->groups().isEmpty()) << "ink on page 2";
            }
            EXPECT_EQ(ToolState::instance()->tool(), ToolMode::Pen);
            EXPECT_FALSE(ToolState::instance()->isBusy());

            if (!window->isVisible()) {
                window->showWindow();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            }
            GraphicsScene* shown = view->graphicsScene();
            const int before = shown->groups().size();
            mouseStroke(300);
            EXPECT_EQ(shown->groups().size(), before + 1) << "a press on the page draws";
        }
    }
}

// While the mouse draws on the page, a pen's or a finger's tap on the page bar's next
// (here, add) adds a page and shows it; the mouse's stroke ends where the mouse last
// was on the page it began on, as one stroke, and the rest of that drag draws
// nothing. Nothing is left busy or held: the next press of the mouse, the pen or a
// finger draws on the page shown.
TEST_F(BarsPointers, ATapOnNextWhileTheMouseDrawsEndsTheStrokeOnItsPage) {
    for (const bool byPen : {true, false}) {
        SCOPED_TRACE(byPen ? "the pen" : "a finger");
        fresh();
        mouseAt(QEvent::MouseButtonPress, onPage(100, 150));
        for (int x = 120; x <= 300; x += 20)
            mouseAt(QEvent::MouseMove, onPage(x, 150));
        if (byPen)
            input->penTap(on(bar->nextButton()));
        else
            input->fingerTap(on(bar->nextButton()));
        for (int x = 320; x <= 500; x += 20)
            mouseAt(QEvent::MouseMove, onPage(x, 150));
        mouseAt(QEvent::MouseButtonRelease, onPage(500, 150));

        EXPECT_EQ(view->sceneCount(), 2) << "the pages";
        EXPECT_EQ(pageShown(), 1) << "the page shown";
        GraphicsScene* first = view->sceneAt(0);
        EXPECT_EQ(first->groups().size(), 1) << "the stroke on its page";
        if (!first->groups().isEmpty()) {
            const QRectF stroke = first->groups()[0]->sceneBoundingRect();
            EXPECT_NEAR(stroke.left(), inScene(100, 150).x(), 8);
            EXPECT_NEAR(stroke.right(), inScene(300, 150).x(), 8) << "the stroke ends where the mouse was at the tap";
        }
        EXPECT_TRUE(view->sceneAt(1)->groups().isEmpty()) << "the rest of the drag drew on the page shown";
        EXPECT_FALSE(ToolState::instance()->isBusy());
        EXPECT_FALSE(view->isMouseDown());

        GraphicsScene* shown = view->graphicsScene();
        const int before = shown->groups().size();
        mouseStroke(200);
        EXPECT_EQ(shown->groups().size(), before + 1) << "the mouse's next press";
        penStroke(300);
        EXPECT_EQ(shown->groups().size(), before + 2) << "the pen's next press";
        input->penLeaves();
        penClock.advance(2000);
        fingerStroke(400);
        EXPECT_EQ(shown->groups().size(), before + 3) << "a finger's next press";
        EXPECT_FALSE(ToolState::instance()->isBusy());
    }
}

}  // namespace
