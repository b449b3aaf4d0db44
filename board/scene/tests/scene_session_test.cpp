// A seeded random session on the board: pen, eraser, rubber band, pinch, pan and
// the second finger's cancel, undo and redo, page changes, page deletion and both
// clears, many of them while a stroke or a gesture is under way. After every step
// the board is checked whole: every stroke group's spirit is in its page's vector
// page once and no two groups share one; nothing a page or the history holds
// names a stroke that is gone; no page but the one shown holds anything of a
// stroke or gesture under way; and, with nothing under way, an undo and a redo of
// the last step leave every page's pixels as they were.
//
// The seed is printed; SESSION_SEED=<seed> runs that session again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "board/canvas/spirits.h"
#include "board/scene/page_manager.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {

constexpr int kSteps = 400;
constexpr int kMaxPages = 4;

class Session : public BoardTest {
 protected:
    PageManager* pages() { return PageManager::instance(); }
    UndoManager* history() { return UndoManager::instance(); }

    // Whether the page holds the group as one of its own (one it has not deleted),
    // found by address alone: a group that is gone is not touched.
    static bool holds(const GraphicsScene* page, const QGraphicsItemGroup* group) {
        const QSet<GraphicsStrokeItem*>& own = page->ownGroups();
        return std::any_of(own.begin(), own.end(),
                           [group](const GraphicsStrokeItem* g) { return static_cast<const QGraphicsItemGroup*>(g) == group; });
    }

    // Every record names a group of the page and a child of that group.
    static void checkRecords(const GraphicsScene* page, const EraseRecordMap& records, const char* whose) {
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            ASSERT_TRUE(holds(page, it.value()->group)) << whose;
            EXPECT_EQ(it.value()->item, it.key()) << whose;
            EXPECT_TRUE(it.value()->group->childItems().contains(it.key())) << whose;
        }
    }

    void checkPage(GraphicsScene* page, bool shown) {
        const VirtualCanvas::CCanvas* model = facade->manager().page(page->pageId());
        ASSERT_NE(model, nullptr);
        std::map<std::string, int> inModel;
        for (const VirtualCanvas::CSpirit* s : model->spirits()) ++inModel[s->id()];

        // The page's groups: each spirit in the vector page once, none shared.
        std::set<std::string> spirits;
        for (GraphicsStrokeItem* g : page->ownGroups()) {
            if (g->spiritId().empty()) continue;
            EXPECT_TRUE(spirits.insert(g->spiritId()).second) << "two groups share a spirit";
            EXPECT_EQ(inModel[g->spiritId()], 1) << "the spirit of a group in the vector page";
        }
        for (GraphicsStrokeItem* g : page->groups()) {
            ASSERT_TRUE(holds(page, g)) << "a shown group the page does not hold";
            EXPECT_EQ(g->scene(), page);
        }

        // What the page holds names its own groups only.
        for (GraphicsStrokeItem* g : page->pinchGroups()) ASSERT_TRUE(holds(page, g)) << "a pinched group";
        for (GraphicsStrokeItem* g : page->sceneTools()->transformController()->selectedGroups())
            ASSERT_TRUE(holds(page, g)) << "a selected group";
        checkRecords(page, page->eraseRecords(), "the eraser's record");
        for (const auto& kept : page->keptCommands()) {
            const auto* command = dynamic_cast<const UndoRedo::PageCommand*>(kept.get());
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->scene(), page);
            for (GraphicsStrokeItem* g : command->strokeGroups()) ASSERT_TRUE(holds(page, g)) << "a step's group";
            if (const auto* erase = dynamic_cast<const UndoRedo::ItemEraseCommand*>(command))
                checkRecords(page, erase->before(), "an eraser step's record");
        }

        // A page not shown holds nothing of a stroke or gesture under way.
        if (!shown) {
            EXPECT_TRUE(page->penPieces().empty());
            EXPECT_TRUE(page->eraseRecords().isEmpty());
            EXPECT_TRUE(page->pinchGroups().isEmpty());
            EXPECT_EQ(page->gestureScale(), 1.0);
            EXPECT_EQ(page->inkAhead(), nullptr);
        }
    }

    void checkHistory() {
        for (const auto* list : {&history()->undoList(), &history()->redoList()}) {
            for (const auto& c : *list) {
                if (c->isObsolete()) continue;
                const auto* command = dynamic_cast<const UndoRedo::PageCommand*>(c.get());
                ASSERT_NE(command, nullptr);
                GraphicsScene* page = command->scene();
                ASSERT_GE(pages()->indexOfScene(page), 0) << "a step of a deleted page";
                const auto& kept = page->keptCommands();
                EXPECT_NE(std::find(kept.begin(), kept.end(), c), kept.end()) << "a step its page let go of";
            }
        }
    }

    std::vector<QImage> pictures() {
        std::vector<QImage> all;
        for (int i = 0; i < view->sceneCount(); ++i) all.push_back(view->sceneAt(i)->renderPixmap(0.5f).toImage());
        return all;
    }

    // The last step undone and redone: every page as it was.
    void checkUndoRedo() {
        if (history()->undoCount() == 0) return;
        const int shownIndex = pages()->indexOfScene(scene());
        // (Undo and redo hide the selection frame: the pictures compare the ink.)
        for (int i = 0; i < view->sceneCount(); ++i) view->sceneAt(i)->sceneTools()->transformController()->deactivate();
        const std::vector<QImage> before = pictures();
        history()->undo();
        history()->redo();
        const std::vector<QImage> after = pictures();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            int differing = 0;
            for (int y = 0; y < before[i].height(); ++y) {
                for (int x = 0; x < before[i].width(); ++x) {
                    const QRgb a = before[i].pixel(x, y), b = after[i].pixel(x, y);
                    differing += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                                 std::abs(qBlue(a) - qBlue(b)) > 8;
                }
            }
            EXPECT_EQ(differing, 0) << "page " << i << " after the undo and redo of the last step";
        }
        pages()->setCurrentIndex(shownIndex);
    }
};

}  // namespace

TEST_F(Session, EveryStepLeavesTheBoardWhole) {
    const char* fixed = std::getenv("SESSION_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::cout << "session seed " << seed << " (SESSION_SEED=" << seed << " runs it again)" << std::endl;
    std::mt19937 rng(seed);
    const auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto anywhere = [&uni] { return QPoint(uni(20, 780), uni(20, 580)); };
    setInkDataUserId("teacher");

    bool down = false;     // the mouse button is held
    bool pinching = false;
    bool panning = false;
    QPoint at;
    QPointF centre;
    enum Move { Tool, Press, Drag, Release, Cancel, Pinch, PinchEnd, Pan, PanEnd, Next, Previous, Pick, Delete,
                Undo, Redo, Clear, ClearNow, kMoves };
    // How often each move is drawn.
    const int weights[kMoves] = {6, 10, 24, 8, 1, 5, 3, 3, 2, 4, 3, 3, 2, 5, 4, 2, 1};
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    const ToolMode toolsDrawn[] = {ToolMode::Pen, ToolMode::Pen, ToolMode::Eraser, ToolMode::Select, ToolMode::None};
    const auto gestureStep = [](int state) {
        gesture::Input in;
        in.state = state;
        return in;
    };

    for (int n = 0; n < kSteps; ++n) {
        const int move = pick(rng);
        SCOPED_TRACE("session seed " + std::to_string(seed) + ", step " + std::to_string(n) + ", move " +
                     std::to_string(move));
        switch (move) {
            case Tool: tools()->setTool(toolsDrawn[uni(0, 4)]); break;
            case Press:
                if (down) break;
                at = anywhere();
                mouse(QEvent::MouseButtonPress, at);
                down = true;
                break;
            case Drag:
                if (!down) break;
                for (int i = uni(1, 4); i > 0; --i) {
                    at = QPoint(qBound(5, at.x() + uni(-40, 40), 795), qBound(5, at.y() + uni(-40, 40), 595));
                    mouse(QEvent::MouseMove, at);
                }
                break;
            case Release:
                if (!down) break;
                mouse(QEvent::MouseButtonRelease, at);
                down = false;
                break;
            case Cancel:  // a second finger on the drawing one: its ink goes
                if (!down) break;
                scene()->cancelStroke();
                mouse(QEvent::MouseButtonRelease, at);
                down = false;
                break;
            case Pinch:
                if (!pinching) centre = anywhere();
                pinching = true;
                scene()->pinchItems(uni(80, 125) / 100.0, centre.x(), centre.y(), gestureStep(gesture::Moving));
                scene()->panPage(uni(-5, 5), uni(-5, 5), gestureStep(gesture::Moving));
                break;
            case PinchEnd:
                if (!pinching) break;
                scene()->pinchItems(1.0, centre.x(), centre.y(), gestureStep(gesture::Finished));
                scene()->panPage(0, 0, gestureStep(gesture::Finished));
                pinching = false;
                break;
            case Pan:
                panning = true;
                scene()->panPage(uni(-20, 20), uni(-20, 20), gestureStep(gesture::Moving));
                break;
            case PanEnd:
                if (!panning) break;
                scene()->panPage(0, 0, gestureStep(gesture::Finished));
                panning = false;
                break;
            case Next:
                if (view->sceneCount() >= kMaxPages && pages()->currentIndex() == view->sceneCount() - 1) break;
                pages()->nextPage();
                break;
            case Previous: pages()->previousPage(); break;
            case Pick: pages()->setCurrentIndex(uni(0, view->sceneCount() - 1)); break;
            case Delete: {
                const int count = view->sceneCount();
                if (count < 2) break;
                const int victim = uni(0, count - 1);
                const int current = pages()->indexOfScene(scene());
                const int next = victim < current ? current - 1 : victim == current ? std::min(victim, count - 2)
                                                                                      : current;
                ASSERT_TRUE(pages()->deletePage(victim, next));
                break;
            }
            case Undo: history()->undo(); break;
            case Redo: history()->redo(); break;
            case Clear: scene()->clearItems(); break;
            case ClearNow: scene()->clearPage(); break;
            default: break;
        }
        for (int i = 0; i < view->sceneCount(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            checkPage(view->sceneAt(i), view->sceneAt(i) == scene());
        }
        checkHistory();
        if (HasFatalFailure()) break;
        if (!down && !pinching && !panning) checkUndoRedo();
        if (HasFailure()) break;
    }
    if (down) mouse(QEvent::MouseButtonRelease, at);
    setInkDataUserId("");
}
