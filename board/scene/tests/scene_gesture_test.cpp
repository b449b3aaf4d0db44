// Pinch and pan on a page, driven step by step as the view's handlers do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "board/scene/path_item.h"
#include "board/scene/scene_tools.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/transform_controller.h"
#include "board/scene/undo_commands.h"
#include "board/scene/undo_manager.h"

namespace {

gesture::Input step(int state) {
    gesture::Input in;
    in.state = state;
    return in;
}

QRectF bounds(GraphicsStrokeItem* g) {
    return static_cast<GraphicsPathItem*>(g->childItems().front())->path().boundingRect();
}

class Gestures : public BoardTest {};

}  // namespace

TEST_F(Gestures, PinchStopsAtTheZoomLimitAndCommitsTheFactorReached) {
    GraphicsStrokeItem* g = addRectGroup({QRectF(0, 0, 10, 10)});
    GraphicsScene* s = scene();
    s->pinchItems(16.0, 0, 0, step(gesture::Moving));  // x4
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 4.0);
    EXPECT_DOUBLE_EQ(bounds(g).width(), 40.0);
    s->pinchItems(16.0, 0, 0, step(gesture::Moving));  // would be x16: stops at 10, nothing scaled
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 10.0);
    EXPECT_DOUBLE_EQ(bounds(g).width(), 40.0);
    s->pinchItems(4.0, 0, 0, step(gesture::Moving));  // beyond the limit and growing: ignored
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 10.0);
    s->pinchItems(0.0, 0, 0, step(gesture::Moving));
    s->pinchItems(std::numeric_limits<double>::infinity(), 0, 0, step(gesture::Moving));
    s->pinchItems(std::nan(""), 0, 0, step(gesture::Moving));
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 10.0);

    s->pinchItems(1.0, 0, 0, step(gesture::Finished));
    ASSERT_EQ(UndoManager::instance()->undoCount(), 1);
    auto* c = dynamic_cast<UndoRedo::ItemGroupResizeCommand*>(UndoManager::instance()->undoList()[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->factor(), 4.0f);
    EXPECT_DOUBLE_EQ(s->gestureScale(), 1.0);
    EXPECT_DOUBLE_EQ(bounds(g).width(), 40.0) << "the push does not scale again";
}

TEST_F(Gestures, UndoOfAPinchOnSelectedGroupsScalesThemBackAboutTheCentre) {
    GraphicsStrokeItem* a = addRectGroup({QRectF(100, 100, 20, 20)});
    GraphicsStrokeItem* b = addRectGroup({QRectF(200, 100, 20, 20)});
    GraphicsStrokeItem* c = addRectGroup({QRectF(150, 200, 20, 20)});
    GraphicsStrokeItem* other = addRectGroup({QRectF(600, 500, 20, 20)});
    GraphicsScene* s = scene();
    ItemTransformController* frame = s->sceneTools()->transformController();
    frame->selectGroups({a, b, c});
    const QPointF centre(160, 160);
    s->pinchItems(4.0, centre.x(), centre.y(), step(gesture::Moving));  // x2
    s->pinchItems(1.0, centre.x(), centre.y(), step(gesture::Finished));
    EXPECT_EQ(bounds(a), QRectF(40, 40, 40, 40));
    EXPECT_EQ(bounds(other), QRectF(600, 500, 20, 20)) << "only the selection scales";
    EXPECT_EQ(frame->frameRect(), QRectF(40, 40, 240, 240));

    UndoManager::instance()->undo();
    EXPECT_EQ(bounds(a), QRectF(100, 100, 20, 20));
    EXPECT_EQ(bounds(b), QRectF(200, 100, 20, 20));
    EXPECT_EQ(bounds(c), QRectF(150, 200, 20, 20));
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 1.0) << "divided by the factor once";
    EXPECT_EQ(frame->frameRect(), QRectF(100, 100, 120, 120));
    UndoManager::instance()->redo();
    EXPECT_EQ(bounds(a), QRectF(40, 40, 40, 40));
    EXPECT_DOUBLE_EQ(s->zoomFactor(), 2.0);
}

TEST_F(Gestures, PanMovesTheOriginLiveAndUndoesToTheStart) {
    GraphicsScene* s = scene();
    s->panPage(10, 5, step(gesture::Moving));
    s->panPage(20, 10, step(gesture::Moving));
    EXPECT_EQ(s->sceneRect(), QRectF(-30, -15, 800, 600));
    EXPECT_EQ(modelPage()->rect().x1, -30) << "the vector page follows";
    s->panPage(0, 0, step(gesture::Finished));
    ASSERT_EQ(UndoManager::instance()->undoCount(), 1);
    EXPECT_EQ(s->sceneRect(), QRectF(-30, -15, 800, 600));
    EXPECT_EQ(services.eventIds(), std::vector<std::string>{"00000012"});
    UndoManager::instance()->undo();
    EXPECT_EQ(s->sceneRect(), QRectF(0, 0, 800, 600));
    EXPECT_EQ(modelPage()->rect().x1, 0);
    UndoManager::instance()->redo();
    EXPECT_EQ(s->sceneRect(), QRectF(-30, -15, 800, 600));
}

// A pinch that scaled strokes gets its undo step whatever tool is chosen when it
// ends, and a clear lets go of the strokes a pinch holds: the rest of the
// gesture scales nothing the clear took.
TEST_F(Gestures, APinchKeepsItsStepUnderAnyToolAndAClearLetsGoOfItsStrokes) {
    GraphicsScene* s = scene();
    UndoManager* history = UndoManager::instance();
    // The floating board: the eraser tapped during the pinch, then the slide to clear.
    addRectGroup({QRectF(300, 300, 10, 10)});
    s->pinchItems(1.21, 100, 100, step(gesture::Moving));  // x1.1
    tools()->setTool(ToolMode::Eraser);
    s->pinchItems(1.0, 100, 100, step(gesture::Finished));
    EXPECT_DOUBLE_EQ(s->gestureScale(), 1.0);
    EXPECT_EQ(history->undoCount(), 1);
    tools()->setTool(ToolMode::Pen);
    s->clearPage();
    s->pinchItems(1.21, 100, 100, step(gesture::Moving));  // the next pinch
    s->pinchItems(1.0, 100, 100, step(gesture::Finished));
    EXPECT_TRUE(s->groups().isEmpty());

    // Its step undoes the scaling.
    GraphicsStrokeItem* g = addRectGroup({QRectF(100, 100, 10, 10)});
    tools()->setTool(ToolMode::None);
    s->pinchItems(1.21, 100, 100, step(gesture::Moving));
    tools()->setTool(ToolMode::Eraser);
    s->pinchItems(1.0, 100, 100, step(gesture::Finished));
    history->undo();
    EXPECT_NEAR(bounds(g).width(), 10.0, 1e-4);
    history->redo();
    EXPECT_NEAR(bounds(g).width(), 11.0, 1e-4);

    // The board's undoable clear in the middle of a pinch: the scaling so far is
    // a step of its own, which the clear's undo leaves as it was.
    tools()->setTool(ToolMode::None);
    s->pinchItems(1.21, 100, 100, step(gesture::Moving));
    s->clearItems();
    s->pinchItems(1.21, 100, 100, step(gesture::Moving));
    s->pinchItems(1.0, 100, 100, step(gesture::Finished));
    EXPECT_NEAR(bounds(g).width(), 12.1, 1e-4) << "scaled until the clear, not after";
    history->undo();  // the rest of the gesture, over an empty page
    history->undo();  // the clear
    EXPECT_EQ(s->groups(), QList<GraphicsStrokeItem*>{g});
    history->undo();  // the scaling before the clear
    EXPECT_NEAR(bounds(g).width(), 11.0, 1e-4);
}
