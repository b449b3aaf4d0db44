// The eraser on a page: what it cuts, what it records for undo, and what it
// leaves alone.
#include <gtest/gtest.h>

#include <random>

#include <QSet>

#include "board/scene/path_item.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {

class Eraser : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The vector page answers eraser points only once it holds a stroke.
        tools()->setTool(ToolMode::Pen);
        drawPieces(2, QPointF(700, 550));
        UndoManager::instance()->undo();  // the stroke leaves the page but stays in the model
        tools()->setEraserWidth(20);
        tools()->setEraserHeight(20);
        tools()->setTool(ToolMode::Eraser);
        scene()->updateEraserItem();
        // Group A: two bars; group B far away.
        groupA = addRectGroup({QRectF(100, 100, 100, 20), QRectF(100, 200, 100, 20)});
        groupB = addRectGroup({QRectF(500, 100, 100, 20)});
        services.reports.clear();
    }

    GraphicsPathItem* child(GraphicsStrokeItem* g, int i) {
        return static_cast<GraphicsPathItem*>(g->childItems().at(i));
    }

    GraphicsStrokeItem* groupA = nullptr;
    GraphicsStrokeItem* groupB = nullptr;
};

}  // namespace

TEST_F(Eraser, CutsTheTouchedPathAndRecordsEveryChildOfItsGroup) {
    GraphicsScene* s = scene();
    s->pressAt({150, 110});
    EXPECT_TRUE(tools()->isBusy());
    EXPECT_EQ(s->sceneTools()->eraserItem()->opacity(), 1);
    EXPECT_EQ(s->sceneTools()->eraserItem()->pos(), QPointF(140, 100)) << "cursor centred on the point";

    EXPECT_FALSE(child(groupA, 0)->path().contains(QPointF(150, 110))) << "a hole where the eraser was";
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(105, 110)));
    EXPECT_TRUE(child(groupA, 1)->path().contains(QPointF(150, 210))) << "the other bar is not reached";
    ASSERT_EQ(s->eraseRecords().size(), 2);
    EXPECT_TRUE(s->eraseRecords().contains(child(groupA, 1)));
    EXPECT_EQ(s->eraseRecords().value(child(groupA, 0))->group, groupA);
    EXPECT_TRUE(s->eraseRecords().value(child(groupA, 0))->path.contains(QPointF(150, 110)));

    s->moveAt({152, 112});  // closer than 5 to the press point: the cursor follows, erasing nothing
    EXPECT_EQ(s->sceneTools()->eraserItem()->pos(), QPointF(142, 102));
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(161, 111)));
    s->moveAt({175, 110});
    EXPECT_EQ(s->sceneTools()->eraserItem()->pos(), QPointF(165, 100));
    EXPECT_FALSE(child(groupA, 0)->path().contains(QPointF(165, 110))) << "the swept band is cut";

    s->releaseAt({175, 110});
    EXPECT_FALSE(tools()->isBusy());
    EXPECT_EQ(s->sceneTools()->eraserItem()->opacity(), 0);
    EXPECT_TRUE(s->eraseRecords().isEmpty());
    ASSERT_EQ(UndoManager::instance()->undoCount(), 1);
    auto* command = dynamic_cast<UndoRedo::ItemEraseCommand*>(UndoManager::instance()->undoList().back().get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->before().size(), 2);
    EXPECT_EQ(services.eventIds(), std::vector<std::string>{"00000003"});

    UndoManager::instance()->undo();
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(150, 110)));
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(165, 110)));
    UndoManager::instance()->redo();
    EXPECT_FALSE(child(groupA, 0)->path().contains(QPointF(150, 110)));
    EXPECT_TRUE(child(groupA, 1)->path().contains(QPointF(150, 210)));
    EXPECT_TRUE(child(groupB, 0)->path().contains(QPointF(550, 110)));
}

TEST_F(Eraser, StrokeThatTouchesNothingPushesNothing) {
    scene()->pressAt({350, 400});
    scene()->moveAt({380, 400});
    scene()->releaseAt({380, 400});
    EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
    EXPECT_EQ(services.eventIds(), std::vector<std::string>{"00000003"});
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(150, 110)));
}

TEST_F(Eraser, PinchAndPanOnlyHideTheCursor) {
    GraphicsScene* s = scene();
    s->sceneTools()->eraserItem()->activate();
    gesture::Input in;
    in.state = gesture::Moving;
    const QRectF before = s->sceneRect();
    s->panPage(10, 10, in);
    EXPECT_EQ(s->sceneTools()->eraserItem()->opacity(), 0);
    EXPECT_EQ(s->sceneRect(), before);
    s->sceneTools()->eraserItem()->activate();
    s->pinchItems(4.0, 150, 110, in);
    EXPECT_EQ(s->sceneTools()->eraserItem()->opacity(), 0);
    EXPECT_EQ(s->zoomFactor(), 1.0);
    EXPECT_TRUE(child(groupA, 0)->path().contains(QPointF(195, 110)));
    EXPECT_FALSE(child(groupA, 0)->path().contains(QPointF(250, 110)));
}

TEST_F(Eraser, CursorFollowsTheEraserSize) {
    GraphicsEraserItem* cursor = scene()->sceneTools()->eraserItem();
    EXPECT_EQ(cursor->pixmap().size(), QSize(20, 20));
    tools()->setEraserWidth(40);
    tools()->setEraserHeight(60);
    scene()->updateEraserItem();
    EXPECT_EQ(cursor->pixmap().size(), QSize(40, 60));
    EXPECT_EQ(cursor->eraserWidth(), 40);
    EXPECT_FALSE(cursor->pixmap().isNull());
    EXPECT_TRUE(cursor->pixmap().hasAlphaChannel());
}

// The eraser finds its candidates through the page's own index of stroke bounds.
// Whatever happened to the strokes (drawn, moved by the selection tool or its
// frame, scaled, cut, undone, redone), the index names exactly the strokes that
// testing every stroke of the page names.
TEST_F(Eraser, IndexFindsTheStrokesThatTestingEveryStrokeFinds) {
    std::mt19937 rng(20261213);
    const auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    QList<GraphicsStrokeItem*> groups{groupA, groupB};
    for (int i = 0; i < 80; ++i)
        groups.append(addRectGroup({QRectF(uni(0, 1800), uni(0, 1000), uni(5, 120), uni(5, 40)),
                                    QRectF(uni(0, 1800), uni(0, 1000), uni(5, 40), uni(5, 40))}));
    const auto sameAsExhaustive = [&](int step) {
        for (int q = 0; q < 30; ++q) {
            QPainterPath area;
            area.addRect(QRectF(uni(-50, 1900), uni(-50, 1060), uni(10, 300), uni(10, 300)));
            const QList<GraphicsStrokeItem*> indexed = scene()->strokesMeeting(area);
            const QList<GraphicsStrokeItem*> every = scene()->strokesMeeting(area, true);
            const QSet<GraphicsStrokeItem*> a(indexed.begin(), indexed.end());
            const QSet<GraphicsStrokeItem*> b(every.begin(), every.end());
            ASSERT_EQ(indexed.size(), a.size()) << "a stroke named twice, step " << step;
            ASSERT_EQ(a, b) << "step " << step;
        }
    };
    ItemTransformController* frame = scene()->sceneTools()->transformController();
    for (int step = 0; step < 60; ++step) {
        GraphicsStrokeItem* g = groups[static_cast<int>(rng() % groups.size())];
        switch (rng() % 8) {
            case 0: g->translateChildren(uni(-300, 300), uni(-200, 200)); break;
            case 1: g->scaleChildren(uni(0.5, 2), uni(0.5, 2), QPointF(uni(0, 1900), uni(0, 1000))); break;
            case 2: g->moveBy(uni(-100, 100), uni(-100, 100)); break;  // dragged by the selection tool
            case 3: {
                const QPointF from(uni(0, 1900), uni(0, 1000));
                scene()->pressAt(from);
                scene()->moveAt(from + QPointF(uni(-200, 200), uni(-200, 200)));
                scene()->releaseAt(from);
                break;
            }
            case 4: UndoManager::instance()->undo(); break;
            case 5: UndoManager::instance()->redo(); break;
            case 6: {
                // Strokes held by the selection frame move with it.
                frame->selectGroups({g, groups[static_cast<int>(rng() % groups.size())]});
                frame->scaleFrame(uni(0.5, 1.5), uni(0.5, 1.5), QPointF(uni(0, 1900), uni(0, 1000)));
                break;
            }
            case 7: frame->clearSelection(); break;
        }
        sameAsExhaustive(step);
    }
    frame->clearSelection();
    sameAsExhaustive(-1);
}

TEST_F(Eraser, CutsAStrokeWhereTheSelectionToolMovedIt) {
    GraphicsScene* s = scene();
    groupB->translateChildren(0, 400);  // as a drag of the selection tool leaves it
    s->pressAt({550, 110});
    s->releaseAt({550, 110});
    EXPECT_TRUE(child(groupB, 0)->path().contains(QPointF(550, 510))) << "nothing cut where it was";
    s->pressAt({550, 510});
    s->releaseAt({550, 510});
    EXPECT_FALSE(child(groupB, 0)->path().contains(QPointF(550, 510))) << "cut where it is";
}

// A stroke the polygon clipper cannot take (a figure far beyond its range, as a
// stroke moved or scaled without bounds may hold) is left whole where the eraser
// meets it; the board goes on, and the eraser still cuts the others.
TEST_F(Eraser, LeavesWholeAStrokeTheClipperCannotTake) {
    GraphicsScene* s = scene();
    // Beyond the range the clipper checks, and beyond what its integers hold.
    for (const double away : {6e15, 1e16}) {
        SCOPED_TRACE(away);
        QPainterPath far;
        far.addRect(QRectF(100, 300, 100, 20));
        far.addRect(QRectF(away, away, 10, 10));
        auto* item = new GraphicsPathItem;
        item->setPath(far);
        item->setPen(Qt::NoPen);
        auto* odd = new GraphicsStrokeItem;
        odd->addToGroup(item);
        s->addGroup(odd);

        s->pressAt({150, 310});
        s->moveAt({175, 310});
        s->releaseAt({175, 310});
        EXPECT_TRUE(item->path() == far) << "the stroke is left whole";
    }
    s->pressAt({150, 110});
    s->releaseAt({150, 110});
    EXPECT_FALSE(child(groupA, 0)->path().contains(QPointF(150, 110)));
}
