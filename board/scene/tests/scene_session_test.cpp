// A seeded random session on the board: pen, eraser, rubber band, drags of a
// stroke or of the selection with the select tool, pinch and pan and the second
// finger's cancel, undo and redo, page changes, page deletion, both clears and
// the view hidden, many of them while a stroke, a gesture or a drag is under way. After every
// step the board is checked whole: every stroke group's spirit is in its page's
// vector page once and no two groups share one; nothing a page or the history
// holds names a stroke that is gone; no page but the one shown holds anything
// of a stroke or gesture under way; and, with nothing under way, an undo and a
// redo of the last step leave every page's pixels as they were. The session
// runs in rounds, each from an empty board: at a round's end, undoing every
// step leaves every page empty and redoing them all gives the board as it was
// (unless the history's limit let go of a step of the round).
//
// The seed is printed; SESSION_SEED=<seed> runs that session again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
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
constexpr int kRound = 50;  // steps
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

    // Every page's ink (pictures leave the tools out).
    std::vector<QImage> pictures() {
        std::vector<QImage> all;
        for (int i = 0; i < view->sceneCount(); ++i) all.push_back(view->sceneAt(i)->renderPixmap(0.5f).toImage());
        return all;
    }

    void expectPictures(const std::vector<QImage>& now, const std::vector<QImage>& expected, const char* after) {
        ASSERT_EQ(now.size(), expected.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(differingPixels(now[i], expected[i]), 0) << "page " << i << " after " << after;
        }
    }

    // The last step undone and redone: every page as it was.
    void checkUndoRedo() {
        if (history()->undoCount() == 0) return;
        const int shownIndex = pages()->indexOfScene(scene());
        const std::vector<QImage> before = pictures();
        history()->undo();
        history()->redo();
        expectPictures(pictures(), before, "the undo and redo of the last step");
        pages()->setCurrentIndex(shownIndex);
    }

    // Every step of the round undone: every page empty; all of them redone: the
    // board as it was.
    void checkWholeHistory() {
        const std::vector<QImage> before = pictures();
        int undone = 0;
        for (; history()->undoCount() > 0; ++undone) history()->undo();
        std::vector<QImage> blank = pictures();
        for (QImage& page : blank) page.fill(QColor(Qt::black));  // the board's background
        expectPictures(pictures(), blank, "every step undone");
        for (int i = 0; i < undone; ++i) history()->redo();
        expectPictures(pictures(), before, "every step redone");
    }

    // The steps in the history now (held, so that one let go of stays to be looked at).
    std::vector<std::shared_ptr<QUndoCommand>> steps() {
        std::vector<std::shared_ptr<QUndoCommand>> all(history()->undoList().begin(), history()->undoList().end());
        all.insert(all.end(), history()->redoList().begin(), history()->redoList().end());
        return all;
    }

    // Whether a step of `earlier` left the history though its page keeps it
    // (the history's limit let go of it; a page deleted or cleared for good
    // takes its steps along, marked obsolete).
    bool stepLetGo(const std::vector<std::shared_ptr<QUndoCommand>>& earlier) {
        const std::vector<std::shared_ptr<QUndoCommand>> now = steps();
        return std::any_of(earlier.begin(), earlier.end(), [&now](const std::shared_ptr<QUndoCommand>& c) {
            return !c->isObsolete() && std::find(now.begin(), now.end(), c) == now.end();
        });
    }

    // Where to take a stroke of the shown page with the select tool (a point of
    // the viewport): inside the selection's frame when it shows (or, half the
    // time, once a stroke is selected), else on the ink of a stroke; (-1, -1)
    // when there is none.
    QPoint toTake(const std::function<int(int, int)>& uni) {
        GraphicsScene* page = scene();
        ItemTransformController* frame = page->sceneTools()->transformController();
        const auto framed = [&] {
            return tools()->tool() == ToolMode::Transform && frame->opacity() > 0 && !frame->frameRect().isEmpty();
        };
        if (!framed() && !page->groups().isEmpty() && uni(0, 1)) {
            frame->selectStroke(page->groups()[uni(0, page->groups().size() - 1)]);
        }
        if (framed()) {
            const QRectF r = frame->frameRect();
            return view->mapFromScene(QPointF(r.left() + r.width() * uni(10, 90) / 100.0,
                                              r.top() + r.height() * uni(10, 90) / 100.0));
        }
        tools()->setTool(ToolMode::Select);
        if (page->groups().isEmpty()) return QPoint(-1, -1);
        GraphicsStrokeItem* g = page->groups()[uni(0, page->groups().size() - 1)];
        const QRectF r = g->sceneBoundingRect();
        for (int tries = 0; tries < 40; ++tries) {
            const QPointF p(r.left() + r.width() * uni(0, 100) / 100.0, r.top() + r.height() * uni(0, 100) / 100.0);
            const QPoint at = view->mapFromScene(p);
            if (g->contains(g->mapFromScene(p)) && view->viewport()->rect().contains(at)) return at;
        }
        return QPoint(-1, -1);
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
    bool letGo = false;    // the history let go of a step of this round
    int rounds = 0;        // checked whole
    QPoint at;
    QPointF centre;
    enum Move { Tool, Press, Scribble, Grab, Drag, Release, Cancel, Pinch, PinchEnd, Pan, PanEnd, Next, Previous,
                Pick, Delete, Undo, Redo, Clear, ClearNow, Hide, kMoves };
    // How often each move is drawn.
    const int weights[kMoves] = {6, 10, 8, 8, 24, 8, 1, 5, 3, 3, 2, 4, 3, 3, 2, 5, 4, 2, 1, 2};
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    const ToolMode toolsDrawn[] = {ToolMode::Pen, ToolMode::Pen, ToolMode::Eraser, ToolMode::Select, ToolMode::None};
    const auto gestureStep = [](int state) {
        gesture::Input in;
        in.state = state;
        return in;
    };

    // What is under way ends.
    const auto settle = [&] {
        if (down) mouse(QEvent::MouseButtonRelease, at);
        if (pinching) scene()->pinchItems(1.0, centre.x(), centre.y(), gestureStep(gesture::Finished));
        if (panning || pinching) scene()->panPage(0, 0, gestureStep(gesture::Finished));
        down = pinching = panning = false;
    };

    for (int n = 0; n < kSteps; ++n) {
        const int move = pick(rng);
        SCOPED_TRACE("session seed " + std::to_string(seed) + ", step " + std::to_string(n) + ", move " +
                     std::to_string(move));
        const std::vector<std::shared_ptr<QUndoCommand>> earlier = steps();
        switch (move) {
            case Tool: tools()->setTool(toolsDrawn[uni(0, 4)]); break;
            case Press:
                if (down) break;
                at = anywhere();
                mouse(QEvent::MouseButtonPress, at);
                down = true;
                break;
            case Scribble:  // a whole stroke with the pen
                if (down) break;
                tools()->setTool(ToolMode::Pen);
                at = anywhere();
                mouse(QEvent::MouseButtonPress, at);
                for (int i = uni(2, 8); i > 0; --i) {
                    at = QPoint(qBound(5, at.x() + uni(-40, 40), 795), qBound(5, at.y() + uni(-40, 40), 595));
                    mouse(QEvent::MouseMove, at);
                }
                mouse(QEvent::MouseButtonRelease, at);
                break;
            case Grab:  // a stroke or the selection taken with the select tool
                if (down) break;
                at = toTake(uni);
                if (at.x() < 0) break;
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
            case Hide:  // the view loses the pointer: its release never comes
                view->hide();
                view->show();
                down = false;
                break;
            default: break;
        }
        for (int i = 0; i < view->sceneCount(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            checkPage(view->sceneAt(i), view->sceneAt(i) == scene());
        }
        checkHistory();
        if (HasFatalFailure()) break;
        letGo = letGo || stepLetGo(earlier);
        if (!down && !pinching && !panning) checkUndoRedo();
        if (HasFailure()) break;

        if ((n + 1) % kRound == 0) {
            SCOPED_TRACE("the end of the round");
            settle();
            if (!letGo) {
                checkWholeHistory();
                ++rounds;
            }
            if (HasFailure()) break;
            // An empty board for the next round.
            emptyBoard();
            letGo = false;
        }
    }
    settle();
    std::cout << rounds << " of " << kSteps / kRound << " rounds checked whole" << std::endl;
    setInkDataUserId("");
}
