// The writing board's controls and its fold while a stroke is under way, over a
// vector model whose ink engine is scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QMouseEvent>
#include <QTest>

#include "apps/boardshell/slide_eraser.h"
#include "apps/overlayboard/src/buttons.h"
#include "apps/overlayboard/src/simple_board.h"
#include "apps/overlayboard/tests/test_app.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/fake_engine.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_manager.h"

namespace {

class BoardGesture : public ::testing::Test {
 protected:
    void SetUp() override {
        testApp();
        setInkDataUserId("");
        facade = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(quietCollector()));
        setBoardFacade(facade.get());
        ToolState::instance()->setBusy(false);
        BoardPlacement placement;
        placement.availableRect = QRect(0, 0, 1920, 1040);
        board = std::make_unique<simpleBoard>(placement);
        board->setSlideDuration(0);
        board->show();
        board->createScene();
        board->initPen();
    }
    void TearDown() override {
        board.reset();  // its page takes its steps out of the history
        EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
        setBoardFacade(nullptr);
    }

    // A left-button mouse event on the board's view at `pos`.
    void mouse(QEvent::Type type, QPoint pos) {
        QWidget* viewport = board->view()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    }
    void press(QWidget* control) { QTest::mousePress(control, Qt::LeftButton); }
    GraphicsScene* page() const { return board->view()->currentScene(); }
    ToolMode tool() const { return ToolState::instance()->tool(); }

    FakeEngine engine;
    std::unique_ptr<CanvasFacade> facade;
    std::unique_ptr<simpleBoard> board;
};

// A slide to clear while the eraser is down shows the pen on the buttons at
// once; the eraser stroke ends as an eraser stroke, and the pen is the board's
// tool from its release on.
TEST_F(BoardGesture, TheSlideToClearMidStrokeGivesThePenAtTheRelease) {
    press(board->eraserButton());
    ASSERT_EQ(tool(), ToolMode::Eraser);
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {200, 100});
    ASSERT_TRUE(ToolState::instance()->isBusy());
    board->onSlideClear();
    EXPECT_EQ(tool(), ToolMode::Eraser) << "the stroke keeps its tool";
    mouse(QEvent::MouseButtonRelease, {200, 100});

    EXPECT_EQ(tool(), ToolMode::Pen);
    EXPECT_TRUE(board->whiteButton()->isChecked());
    EXPECT_FALSE(board->redButton()->isChecked());
    EXPECT_FALSE(board->eraserButton()->isActive());
    mouse(QEvent::MouseButtonPress, {100, 300});
    mouse(QEvent::MouseMove, {200, 300});
    mouse(QEvent::MouseButtonRelease, {200, 300});
    EXPECT_EQ(page()->groups().size(), 1) << "the pen draws";
}

// Folded to its side tab mid-stroke, the board ends the stroke there with its
// own step; its controls answer again, and expanded, a press starts a stroke
// of its own.
TEST_F(BoardGesture, FoldedMidStrokeTheBoardEndsTheStroke) {
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {200, 100});
    board->setBoardVisible(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->isCollapsed(); }, 1000));
    EXPECT_FALSE(ToolState::instance()->isBusy());
    EXPECT_EQ(page()->groups().size(), 1);
    EXPECT_EQ(UndoManager::instance()->undoCount(), 1);
    mouse(QEvent::MouseMove, {300, 200});
    mouse(QEvent::MouseButtonRelease, {300, 200});
    EXPECT_EQ(page()->groups().size(), 1) << "the pen drew on after the fold";

    press(board->redButton());
    EXPECT_TRUE(board->redButton()->isChecked()) << "a control swallowed the press";
    board->setBoardVisible(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board->isCollapsed(); }, 1000));
    mouse(QEvent::MouseButtonPress, {100, 300});
    mouse(QEvent::MouseMove, {200, 300});
    mouse(QEvent::MouseButtonRelease, {200, 300});
    ASSERT_EQ(page()->groups().size(), 2);
    EXPECT_FALSE(page()->groups()[1]->sceneBoundingRect().intersects(page()->groups()[0]->sceneBoundingRect()))
        << "the new stroke goes on from the old one";
}

// The window system may report the board at the size its window was made with
// after the size it was docked at was asked for (another program's restack on a
// busy desktop). A page made in between still spans the board as docked: the pen
// draws to its far corner, not to the corner of that first size.
TEST_F(BoardGesture, APageMadeWhileTheFirstSizeIsStillReportedSpansTheDockedBoard) {
    board.reset();
    BoardPlacement placement;
    placement.availableRect = QRect(0, 0, 1920, 1040);
    board = std::make_unique<simpleBoard>(placement);
    const QRect docked = board->geometry();
    board->show();
    board->resize(383, 229);  // the first size, reported late
    board->createScene();
    board->initPen();
    board->setGeometry(docked);  // then the docked size

    const QPoint farCorner(docked.width() - 60, docked.height() - 80);
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, farCorner);
    const std::vector<std::string> last = engine.sampleColumns(engine.inputs.size() / 6 - 1);
    const QPointF want = board->view()->mapToScene(farCorner);
    EXPECT_NEAR(std::stod(last[0]), want.x(), 1.0);
    EXPECT_NEAR(std::stod(last[1]), want.y(), 1.0);
    mouse(QEvent::MouseButtonRelease, farCorner);
    const QRectF shown = page()->sceneRect();
    EXPECT_TRUE(shown.contains(want)) << "the page ends at " << shown.right() << ", " << shown.bottom();
}

}  // namespace
