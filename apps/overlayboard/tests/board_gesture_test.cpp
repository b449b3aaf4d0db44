// The writing board's controls and its fold while a stroke is under way, over a
// vector model whose ink engine is scripted; and the board's pointers as the window
// system hands them (pen, fingers, the mouse), with the program's guard installed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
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
#include "common/qt/pointer_guard.h"
#include "platform/clock.h"
#include "platform/x11/pen_watch.h"
#include "testsupport/window_input.h"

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

// The board with its pointers as the window system hands them to the program (the
// mouse, the pen as tablet events, fingers as touch), and the program's guard of its
// windows installed as its main installs it; the guard's clock and its watch of the
// pen elsewhere on the screen are the test's, so that "heard 100 ms before" and
// "away 2 s" need no waiting.
class BoardPointers : public BoardGesture {
 protected:
    enum class Pen { Down, Hovered, Away };

    void SetUp() override {
        BoardGesture::SetUp();
        guard = PointerGuard::install();
        guard->setClock(&clock);
        guard->setPenWatch(std::make_unique<platform::FakePenWatch>());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
        input = std::make_unique<testsupport::WindowInput>(board.get());
        // The pen of an earlier case off the tablet and long gone.
        input->penLeaves();
        clock.advance(10000);
    }
    void TearDown() override {
        input.reset();
        guard->setPenWatch(nullptr);
        guard->setClock(nullptr);
        BoardGesture::TearDown();
    }
    // A board of its own for the next row of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    // Points in the board's window: of a control (its centre by default) or of the page.
    QPoint on(QWidget* w, QPoint at) const { return w->mapTo(board.get(), at); }
    QPoint on(QWidget* w) const { return on(w, w->rect().center()); }
    QPoint onPage(int x, int y) const { return on(board->view()->viewport(), {x, y}); }
    QPointF inScene(int x, int y) const { return board->view()->mapToScene(QPoint(x, y)); }
    QPoint slideFrom() const { return on(board->slideEraser(), board->slideEraser()->handleGeometry().center()); }
    QPoint slideTo() const { return slideFrom() + QPoint(board->slideEraser()->maxTravel() + 20, 0); }

    void mouseAt(QEvent::Type type, QPoint at) {
        const bool press = type == QEvent::MouseButtonPress, release = type == QEvent::MouseButtonRelease;
        input->mouse(type, at, press || release ? Qt::LeftButton : Qt::NoButton,
                     release ? Qt::NoButton : Qt::LeftButton);
    }
    // The mouse's drag from `at` to `to` in `steps` motions, pressed and released.
    void mouseDrag(QPoint at, QPoint to, int steps = 4) {
        mouseAt(QEvent::MouseButtonPress, at);
        for (int i = 1; i <= steps; ++i)
            mouseAt(QEvent::MouseMove, at + (to - at) * i / steps);
        mouseAt(QEvent::MouseButtonRelease, to);
    }
    void mouseClick(QPoint at) { mouseDrag(at, at, 0); }
    // A finger's tap, or its drag to `to`.
    void finger(QPoint at, QPoint to) {
        input->touch({{1, at, Qt::TouchPointPressed}});
        for (int i = 1; i <= 4 && to != at; ++i)
            input->touch({{1, at + (to - at) * i / 4, Qt::TouchPointMoved}});
        input->touch({{1, to, Qt::TouchPointReleased}});
    }

    platform::FakeClock clock{100000};
    PointerGuard* guard = nullptr;
    std::unique_ptr<testsupport::WindowInput> input;
};

// A hand on the glass beside the pen works no control of the board: the slide to
// clear (dragged), the eraser, a colour, the side tab; whether the pen writes on the
// page or hovered 100 ms before. With the pen away 2 s the same touch works each as
// a finger should. After each the ink, the window shown, the tool, and the board's
// buttons and page answering the mouse at once.
TEST_F(BoardPointers, APalmWorksNoControlWhileThePenIsNear) {
    enum What { Clears, Eraser, Red, Folds };
    struct Control {
        const char* name;
        What acting;
    };
    const Control controls[] = {
        {"the slide to clear", Clears}, {"the eraser", Eraser}, {"the red colour", Red}, {"the side tab", Folds}};
    for (const Pen pen : {Pen::Down, Pen::Hovered, Pen::Away}) {
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(c.name) + (pen == Pen::Down      ? ", the pen writing"
                                                : pen == Pen::Hovered ? ", the pen hovering 100 ms before"
                                                                      : ", the pen away 2 s"));
            fresh();
            mouseDrag(onPage(100, 60), onPage(400, 60));  // ink on the page
            ASSERT_EQ(page()->groups().size(), 1);

            const QPoint penAt = onPage(100, 200);
            input->pen(penAt, Qt::NoButton);
            if (pen == Pen::Down) {
                input->pen(penAt, Qt::LeftButton);
                input->pen(onPage(200, 200), Qt::LeftButton);
            } else if (pen == Pen::Hovered) {
                clock.advance(100);
            } else {
                input->penLeaves();
                clock.advance(2000);
            }
            switch (c.acting) {
                case Clears: finger(slideFrom(), slideTo()); break;
                case Eraser: finger(on(board->eraserButton()), on(board->eraserButton())); break;
                case Red: finger(on(board->redButton()), on(board->redButton())); break;
                case Folds: finger(on(board->sideTab()), on(board->sideTab())); break;
            }
            if (pen == Pen::Down) {
                input->pen(onPage(300, 200), Qt::LeftButton);
                input->pen(onPage(300, 200), Qt::NoButton);
            }
            QCoreApplication::processEvents();

            const bool acts = pen == Pen::Away;
            const int ink = acts && c.acting == Clears ? 0 : pen == Pen::Down ? 2 : 1;
            EXPECT_EQ(page()->groups().size(), ink) << "the ink";
            EXPECT_EQ(tool(), acts && c.acting == Eraser ? ToolMode::Eraser : ToolMode::Pen) << "the tool";
            EXPECT_EQ(board->penColor(), acts && c.acting == Red ? simpleBoard::kRed : simpleBoard::kWhite);
            EXPECT_EQ(board->isCollapsed(), acts && c.acting == Folds) << "the board folded";
            EXPECT_TRUE(board->isVisible());
            EXPECT_FALSE(ToolState::instance()->isBusy());

            // The board answers the mouse: its white pen, then a stroke on the page.
            if (board->isCollapsed()) {
                board->setBoardVisible(1);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !board->isCollapsed(); }, 5000));
            }
            mouseClick(on(board->whiteButton()));
            EXPECT_EQ(tool(), ToolMode::Pen);
            EXPECT_EQ(board->penColor(), simpleBoard::kWhite);
            const int before = page()->groups().size();
            mouseDrag(onPage(100, 300), onPage(400, 300));
            EXPECT_EQ(page()->groups().size(), before + 1) << "a press on the page draws";
        }
    }
}

// While the mouse draws on the page, a pen's or a finger's tap on one of the board's
// buttons does nothing (the buttons refuse a press while a stroke is under way) and
// leaves the mouse's line whole to its release. Nothing is left busy: the slide to
// clear clears right after, and the same tap works the button.
TEST_F(BoardPointers, ATapOnAButtonWhileTheMouseDrawsLeavesTheLineWhole) {
    for (const bool byPen : {true, false}) {
        for (const bool eraser : {true, false}) {
            SCOPED_TRACE(std::string(byPen ? "the pen" : "a finger") +
                         (eraser ? " on the eraser" : " on the red colour"));
            fresh();
            mouseDrag(onPage(100, 60), onPage(400, 60));  // ink on the page
            const QPoint button = on(eraser ? static_cast<QWidget*>(board->eraserButton()) : board->redButton());
            const auto tap = [&] {
                if (byPen) input->penTap(button);
                else finger(button, button);
            };
            mouseAt(QEvent::MouseButtonPress, onPage(100, 150));
            for (int x = 120; x <= 300; x += 20)
                mouseAt(QEvent::MouseMove, onPage(x, 150));
            tap();
            for (int x = 320; x <= 500; x += 20)
                mouseAt(QEvent::MouseMove, onPage(x, 150));
            mouseAt(QEvent::MouseButtonRelease, onPage(500, 150));

            EXPECT_EQ(page()->groups().size(), 2) << "the mouse's line as one stroke";
            if (page()->groups().size() == 2) {
                const QRectF line = page()->groups()[1]->sceneBoundingRect();
                EXPECT_NEAR(line.left(), inScene(100, 150).x(), 8);
                EXPECT_NEAR(line.right(), inScene(500, 150).x(), 8) << "the mouse's line ends short of its release";
            }
            EXPECT_EQ(tool(), ToolMode::Pen) << "a button pressed mid-stroke";
            EXPECT_EQ(board->penColor(), simpleBoard::kWhite);
            EXPECT_FALSE(ToolState::instance()->isBusy());
            EXPECT_FALSE(board->view()->isMouseDown());

            mouseDrag(slideFrom(), slideTo());
            EXPECT_TRUE(page()->groups().isEmpty()) << "the slide to clear right after";
            tap();
            EXPECT_EQ(tool(), eraser ? ToolMode::Eraser : ToolMode::Pen) << "the same tap after the stroke";
            EXPECT_EQ(board->penColor(), eraser ? simpleBoard::kWhite : simpleBoard::kRed);
        }
    }
}

// No window manager gives the board the keyboard (a window kept on top): a press of
// the mouse, the pen or a finger, on the page or on a control, takes it.
TEST_F(BoardPointers, APressOfAnyPointerGivesTheBoardTheKeyboard) {
    QWidget other;
    other.resize(100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"the mouse on the page", [&] { mouseClick(onPage(200, 200)); }},
        {"the pen on the page", [&] { input->penTap(onPage(200, 200)); }},
        {"the pen on a button", [&] { input->penTap(on(board->redButton())); }},
        {"a finger on a button", [&] { finger(on(board->whiteButton()), on(board->whiteButton())); }},
        {"a finger on the page", [&] { finger(onPage(200, 200), onPage(250, 200)); }},
    };
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 5000));
        input->penLeaves();
        clock.advance(2000);
        press();
        EXPECT_TRUE(QTest::qWaitFor([&] { return board->isActiveWindow(); }, 5000));
    }
}

}  // namespace
