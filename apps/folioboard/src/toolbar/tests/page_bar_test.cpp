// The page bar over the real board core: its buttons, counter, page list and
// the page operations they ask for, carried out on the page manager the way
// the main window does.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/thumbnail_list.h"
#include "board/scene/page_manager.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_manager.h"

namespace {

using Emitted = std::tuple<int, int, int>;  // current, pre, ItemAction

enum class Op { Next, Previous, Open, Tap, Close, Switch };
struct Step {
    Op op;
    int arg = 0;  // Tap: row; Close: page number of the entry; Switch: page index
};

class PageBarTest : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        GTopic::setCurrent(&theme);
        window = new QWidget;
        window->resize(testScreen().size());
        bar = new RightToolBar(testScreen(), window);
        bar->setThumbnailFactory(&factory);
        // What the main window does with the bar's requests and the view's
        // scene switches.
        QObject::connect(bar, &RightToolBar::itemChanged, [this](int current, int pre, FolioEnum::ItemAction a) {
            emitted.emplace_back(current, pre, a);
            PageManager* pages = PageManager::instance();
            int code = 0;
            switch (a) {
                case FolioEnum::ItemRemoved: pages->deletePage(pre, current); code = 18; break;
                case FolioEnum::ItemSelected: pages->setCurrentIndex(current); code = 17; break;
                case FolioEnum::ItemPrevious: pages->previousPage(); code = 15; break;
                case FolioEnum::ItemNext: pages->nextPage(); code = 16; break;
            }
            bar->onActionTopic(FolioEnum::TopicPage, FolioEnum::EnumAction(code));
        });
        QObject::connect(view, &GraphicsView::sceneChanged, bar, &RightToolBar::updatePages);
    }
    void TearDown() override {
        delete window;
        GTopic::setCurrent(nullptr);
        BoardTest::TearDown();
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

    GTopic::White theme;
    QWidget* window = nullptr;
    RightToolBar* bar = nullptr;
    ViewThumbnailFactory factory{testScreen()};
    std::vector<Emitted> emitted;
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

TEST_F(PageBarTest, OperationSequences) {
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

TEST_F(PageBarTest, ButtonsFollowThePageLimit) {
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

TEST_F(PageBarTest, StrokeAfterDeletingTheShownPageLandsOnThePageNowShown) {
    run(kFiveOnThree);
    run({{Op::Open}, {Op::Close, 3}});
    GraphicsScene* shown = view->graphicsScene();
    ASSERT_EQ(shown, view->sceneAt(2));
    tools()->setTool(ToolMode::Pen);
    drawPieces(3);
    EXPECT_EQ(shown->groups().size(), 1);
    EXPECT_EQ(modelPage()->id(), shown->pageId());
    EXPECT_EQ(modelPage()->spirits().size(), 1u);
    UndoManager::instance()->undo();
    EXPECT_TRUE(shown->groups().isEmpty());
}

// Waits (at most a second) until the list's slide has ended at x.
bool slidTo(QWidget* list, int x) {
    for (int i = 0; i < 100 && list->x() != x; ++i)
        QTest::qWait(10);
    return list->x() == x;
}

TEST_F(PageBarTest, CounterSlidesTheListInAndOtherTopicsSlideItOut) {
    run(kFiveOnThree);
    services.reports.clear();
    ThumbnailList* list = bar->list();
    const int in = testScreen().width() - 1 - list->width();
    const int out = testScreen().width();
    EXPECT_EQ(list->x(), testScreen().width() + 1) << "waits outside the screen";

    run({{Op::Open}});
    EXPECT_TRUE(bar->isListShown());
    EXPECT_TRUE(slidTo(list, in));
    ASSERT_EQ(services.eventIds(), std::vector<std::string>{"0000000F"});
    EXPECT_EQ(services.reports[0].moduleId, "0000001C");
    EXPECT_EQ(services.reports[0].oid, "u-42");

    run({{Op::Tap, 0}});
    EXPECT_TRUE(bar->isListShown()) << "selecting keeps the list in";
    run({{Op::Close, 2}});
    EXPECT_TRUE(bar->isListShown()) << "deleting keeps the list in";

    const std::pair<FolioEnum::TopicAction, FolioEnum::EnumAction> closers[] = {
        {FolioEnum::TopicView, FolioEnum::ActionNone},   {FolioEnum::TopicTool, FolioEnum::ActionPen},
        {FolioEnum::TopicLeftBar, FolioEnum::ActionScreenshot}, {FolioEnum::TopicWindow, FolioEnum::ActionHide},
        {FolioEnum::TopicPage, FolioEnum::ActionPreviousPage},  {FolioEnum::TopicPage, FolioEnum::ActionNextPage}};
    for (const auto& [topic, action] : closers) {
        if (!bar->isListShown())
            run({{Op::Open}});
        ASSERT_TRUE(bar->isListShown());
        bar->onActionTopic(topic, action);
        EXPECT_FALSE(bar->isListShown()) << topic << "/" << action;
        EXPECT_TRUE(slidTo(list, out)) << topic << "/" << action;
    }
    run({{Op::Open}});
    bar->onActionTopic(FolioEnum::TopicPage, FolioEnum::ActionPageSelected);
    EXPECT_TRUE(bar->isListShown());
    run({{Op::Next}});
    EXPECT_FALSE(bar->isListShown()) << "the bar's own buttons close it";
    run({{Op::Open}, {Op::Open}});
    EXPECT_FALSE(bar->isListShown()) << "a second counter press slides it out";
}

TEST_F(PageBarTest, ListFitsALowScreen) {
    const QRect low(0, 0, 1920, 900);  // lower than 883 + 2 x 107
    RightToolBar lowBar(low, window);
    lowBar.setThumbnailFactory(&factory);
    EXPECT_EQ(lowBar.list()->geometry(), QRect(1921, 107, 240, 900 - 2 * 107));
    EXPECT_EQ(bar->list()->geometry(), QRect(1921, 107, 240, 1080 - 2 * 107)) << "1080 < 883 + 2 x 107 as well";
    RightToolBar tallBar(QRect(0, 0, 1920, 1200), window);
    tallBar.setThumbnailFactory(&factory);
    EXPECT_EQ(tallBar.list()->geometry(), QRect(1921, 1200 - 883 - 107, 240, 883));
    EXPECT_EQ(lowBar.geometry(), QRect(1920 - 240, 900 - 78, 240, 78));
}

}  // namespace
