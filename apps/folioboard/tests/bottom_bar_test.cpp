// The stand-alone board's own bottom bar over the real window and board core:
// where createToolBar puts it and what it seeds, what each press reports and
// what the window then does to the tool state, the page and its history, and
// which pop-ups the window's other actions close.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QSlider>
#include <QTest>

#include <json/writer.h>

#include "apps/boardshell/screen_metrics.h"
#include "apps/boardshell/slide_eraser.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/colour_frame.h"
#include "apps/folioboard/src/toolbar/pen_widgets.h"
#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"
#include "apps/folioboard/src/toolbar/tool_bar.h"
#include "apps/folioboard/src/toolbar/tool_buttons.h"
#include "apps/folioboard/tests/board_core.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/board_link.h"
#include "board/scene/page_manager.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_manager.h"

namespace {

const QRect kBoard(0, 0, 1280, 720);

using Emitted = std::pair<int, std::string>;  // action, compact JSON of the arguments

std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// The window as start-up builds it in stand-alone mode, over a vector model
// whose ink engine is scripted.
class BottomBarTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        ensureApplication();
        SingleApplication::registerMetaTypes();
    }
    void SetUp() override {
        core = std::make_unique<BoardCore>();

        window = std::make_unique<FolioBoard>(kBoard, nullptr);
        window->createLeftToolBar();
        window->createRightToolBar();
        window->createAIToolBar();
        window->createToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        window->show();
        bar = window->toolBar();
        ASSERT_TRUE(bar);
        QObject::connect(bar, &ToolBar::toolSignals,
                         [this](FolioEnum::MsgSource source, FolioEnum::EnumAction action, const Json::Value& args) {
                             EXPECT_EQ(source, FolioEnum::SourceToolBar);
                             emitted.emplace_back(action, compact(args));
                         });
    }
    void TearDown() override {
        window.reset();  // its pages take their commands out of the history
        core.reset();
        EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
    }

    GraphicsScene* scene() const { return window->view()->graphicsScene(); }
    void draw(int y) {
        scene()->pressAt(QPointF(100, y));
        for (int x = 110; x < 300; x += 10)
            scene()->moveAt(QPointF(x, y));
        scene()->releaseAt(QPointF(300, y));
    }
    static void press(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Drags the slide-to-clear handle `dx` pixels to the right.
    void slide(int dx) {
        SlideEraser* control = bar->slideEraser();
        const QPoint from = control->handleGeometry().center();
        QTest::mousePress(control, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, from + QPoint(dx, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &move);
        QTest::mouseRelease(control, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    int barLeft() const { return (kBoard.width() - 676) / 2; }

    std::unique_ptr<BoardCore> core;
    std::unique_ptr<FolioBoard> window;
    ToolBar* bar = nullptr;
    std::vector<Emitted> emitted;
};

TEST_F(BottomBarTest, StandsBottomCentreAndSeedsTheWindowsToolSettings) {
    EXPECT_EQ(bar->geometry(), QRect((kBoard.width() - 676) / 2, kBoard.height() - 78, 676, 78));
    EXPECT_EQ(window->penColour(), QColor(255, 255, 255));
    EXPECT_EQ(window->penType(), 0);
    EXPECT_EQ(window->boardColour(), QColor(QStringLiteral("#122C2A")));
    EXPECT_EQ(window->eraserSize(), QSize(80, 105));
    EXPECT_FLOAT_EQ(window->penWidth(), static_cast<float>(defaultPenWidth()));

    ToolState* ts = ToolState::instance();
    EXPECT_EQ(ts->tool(), ToolMode::Pen);
    EXPECT_EQ(ts->penColour(), QColor(255, 255, 255));
    EXPECT_FLOAT_EQ(ts->penWidth(), static_cast<float>(defaultPenWidth()));
    EXPECT_EQ(ts->brushType(), 4);
    EXPECT_EQ(ts->eraserWidth(), 80);
    EXPECT_EQ(ts->eraserHeight(), 105);
    EXPECT_TRUE(emitted.empty()) << "building reports nothing";

    // Every control shows inside the bar, left to right, none in an overflow menu.
    const QList<QWidget*> order = {bar->selectButton(), bar->penButton(),    bar->brushButton(),
                                   bar->inkSwitch(),    bar->redSwitch(),    bar->colourButton(),
                                   bar->eraserButton(), bar->undoButton(),   bar->redoButton(),
                                   bar->bgSwitch()};
    int right = -1;
    for (QWidget* control : order) {
        ASSERT_TRUE(control->isVisible()) << control->metaObject()->className();
        const QRect r(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(bar->geometry().contains(r)) << control->metaObject()->className();
        EXPECT_GE(r.left(), right) << control->metaObject()->className();
        right = r.right();
    }
    EXPECT_EQ(bar->penButton()->size(), QSize(45, 45));
    EXPECT_TRUE(bar->penButton()->isSelected());
    EXPECT_TRUE(bar->inkSwitch()->isChecked());
    EXPECT_FALSE(bar->colourFrame()->isVisible() || bar->slideEraser()->isVisible() || bar->widthPanel()->isVisible());
}

struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<Emitted> reported;
    std::function<void()> check;
};

TEST_F(BottomBarTest, PressesReportActionsThatTheWindowCarriesOut) {
    ToolState* ts = ToolState::instance();
    const std::string w = std::to_string(defaultPenWidth()) + ".0";
    const QSize panel(78, 156);
    const int panelY = kBoard.height() - 78 - panel.height() - 20;
    const std::vector<Step> steps = {
        {"select", [&] { press(bar->selectButton()); }, {{1, "null"}},
         [&] {
             EXPECT_EQ(ts->tool(), ToolMode::Select);
             EXPECT_FALSE(bar->penButton()->isSelected());
         }},
        {"pen", [&] { press(bar->penButton()); }, {{2, R"({"color":"#ffffff","type":0,"width":)" + w + "}"}},
         [&] {
             EXPECT_EQ(ts->tool(), ToolMode::Pen);
             EXPECT_EQ(ts->brushType(), 4);
             EXPECT_EQ(ts->penKind(), 1);
             EXPECT_FALSE(bar->selectButton()->isChecked());
         }},
        {"brush", [&] { press(bar->brushButton()); }, {{2, R"({"color":"#ffffff","type":2,"width":)" + w + "}"}},
         [&] {
             EXPECT_EQ(ts->brushType(), 3);
             EXPECT_EQ(ts->penKind(), 2);
             EXPECT_FALSE(bar->penButton()->isSelected());
         }},
        {"the chosen brush again", [&] { press(bar->brushButton()); }, {},
         [&] {
             EXPECT_TRUE(bar->widthPanel()->isVisible());
             EXPECT_EQ(bar->widthPanel()->pos(), QPoint(barLeft() + 2 * panel.width(), panelY)) << "for the brush";
         }},
        {"width 12", [&] { bar->widthSlider()->setValue(12); }, {{2, R"({"color":"#ffffff","type":2,"width":12.0})"}},
         [&] {
             EXPECT_EQ(bar->widthLabel()->text(), "12");
             EXPECT_FLOAT_EQ(ts->penWidth(), 12.0f);
             EXPECT_TRUE(bar->widthPanel()->isVisible());
         }},
        {"the chosen brush once more", [&] { press(bar->brushButton()); }, {},
         [&] { EXPECT_FALSE(bar->widthPanel()->isVisible()); }},
        {"pen, then the chosen pen",
         [&] {
             press(bar->penButton());
             press(bar->penButton());
         },
         {{2, R"({"color":"#ffffff","type":0,"width":12.0})"}},
         [&] { EXPECT_EQ(bar->widthPanel()->pos(), QPoint(barLeft() + panel.width(), panelY)); }},
        {"two strokes",
         [&] {
             draw(200);
             draw(300);
         },
         {},
         [&] { EXPECT_EQ(scene()->groups().size(), 2); }},
        {"eraser", [&] { press(bar->eraserButton()); }, {{6, R"({"height":105,"width":80})"}},
         [&] {
             EXPECT_EQ(ts->tool(), ToolMode::Eraser);
             EXPECT_FALSE(bar->widthPanel()->isVisible());
             EXPECT_FALSE(bar->penButton()->isSelected());
             EXPECT_FALSE(bar->slideEraser()->isVisible());
         }},
        {"eraser again", [&] { press(bar->eraserButton()); }, {},
         [&] { EXPECT_TRUE(bar->slideEraser()->isVisible()); }},
        {"and again", [&] { press(bar->eraserButton()); }, {}, [&] { EXPECT_FALSE(bar->slideEraser()->isVisible()); }},
        {"slide to clear",
         [&] {
             press(bar->eraserButton());
             slide(200);
         },
         {{7, "null"}, {2, R"({"color":"#ffffff","type":0,"width":12.0})"}},
         [&] {
             EXPECT_TRUE(scene()->groups().isEmpty());
             EXPECT_TRUE(bar->penButton()->isSelected());
             EXPECT_FALSE(bar->eraserButton()->isChecked());
             EXPECT_FALSE(bar->slideEraser()->isVisible());
             EXPECT_EQ(ts->tool(), ToolMode::Pen);
             UndoManager::instance()->undo();
             EXPECT_EQ(scene()->groups().size(), 2) << "one undo brings the page back";
         }},
        {"undo", [&] { press(bar->undoButton()); }, {{4, "null"}},
         [&] { EXPECT_EQ(scene()->groups().size(), 1); }},
        {"redo", [&] { press(bar->redoButton()); }, {{5, "null"}},
         [&] { EXPECT_EQ(scene()->groups().size(), 2); }},
        {"background", [&] { press(bar->bgSwitch()); },
         {{3, R"({"color":"#2c2c2c"})"}, {8, R"({"fore":"#ffffff"})"}},
         [&] {
             EXPECT_EQ(scene()->backgroundBrush().color(), QColor(255, 255, 255));
             EXPECT_EQ(ts->penColour(), QColor(QStringLiteral("#2c2c2c")));
             EXPECT_EQ(bar->inkSwitch()->colour(), QColor(QStringLiteral("#2c2c2c")));
         }},
        {"background again", [&] { press(bar->bgSwitch()); },
         {{3, R"({"color":"#ffffff"})"}, {8, R"({"fore":"#122c2a"})"}},
         [&] {
             EXPECT_EQ(scene()->backgroundBrush().color(), QColor(QStringLiteral("#122C2A")));
             EXPECT_EQ(ts->penColour(), QColor(255, 255, 255));
         }},
        {"red switch", [&] { press(bar->redSwitch()); }, {{3, R"({"color":"#ff2121"})"}},
         [&] {
             EXPECT_FALSE(bar->inkSwitch()->isChecked());
             EXPECT_EQ(ts->penColour(), QColor(255, 33, 33));
             EXPECT_EQ(bar->colourFrame()->currentColour(), QColor(255, 33, 33));
         }},
        {"palette button", [&] { press(bar->colourButton()); }, {{3, R"({"color":"#ff2121"})"}},
         [&] { EXPECT_TRUE(bar->colourFrame()->isVisible()); }},
        {"palette blue", [&] { press(bar->colourFrame()->swatches()[5]); }, {{3, R"({"color":"#3b8aff"})"}},
         [&] {
             EXPECT_FALSE(bar->colourFrame()->isVisible());
             EXPECT_FALSE(bar->redSwitch()->isChecked() || bar->inkSwitch()->isChecked());
             EXPECT_EQ(bar->penButton()->penColour(), QColor(QStringLiteral("#3B8AFF")));
         }},
        {"palette red",
         [&] {
             press(bar->colourButton());
             emitted.clear();
             press(bar->colourFrame()->swatches()[0]);
         },
         {{3, R"({"color":"#ff2121"})"}},
         [&] {
             EXPECT_TRUE(bar->redSwitch()->isChecked()) << "its colour is the ink";
             EXPECT_FALSE(bar->inkSwitch()->isChecked());
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        emitted.clear();
        step.act();
        EXPECT_EQ(emitted, step.reported);
        step.check();
    }
}

TEST_F(BottomBarTest, OtherActionsCloseThePopUpsButAPinnedPalette) {
    ColourFrame* palette = bar->colourFrame();
    const auto showAll = [&] {
        bar->slideEraser()->show();
        bar->widthPanel()->show();
        palette->show();
    };
    showAll();
    press(bar->undoButton());
    EXPECT_FALSE(bar->slideEraser()->isVisible() || bar->widthPanel()->isVisible() || palette->isVisible())
        << "a tool action of the bar";

    showAll();
    window->onToolSignals(FolioEnum::SourceBus, FolioEnum::ActionPen, Json::Value());
    EXPECT_TRUE(bar->slideEraser()->isVisible() && bar->widthPanel()->isVisible() && palette->isVisible())
        << "tool actions from elsewhere leave them";

    window->onViewTriggered();  // a tap on the board
    EXPECT_FALSE(bar->slideEraser()->isVisible() || bar->widthPanel()->isVisible() || palette->isVisible());

    palette->show();
    palette->onPinClicked();
    window->onViewTriggered();
    window->onPageItemChanged(0, 0, FolioEnum::ItemNext);
    press(bar->eraserButton());
    EXPECT_TRUE(palette->isVisible()) << "pinned";
}

// A pinned palette dragged towards an edge stops 10 pixels inside it, 20 on the right.
TEST_F(BottomBarTest, ADraggedPaletteStaysOnTheScreen) {
    ColourFrame* palette = bar->colourFrame();
    palette->show();
    palette->onPinClicked();
    const QSize size = palette->size();
    const int right = kBoard.right(), bottom = kBoard.bottom();
    struct Case {
        QPoint to, expected;
    };
    const Case cases[] = {
        {{-50, 300}, {10, 300}},
        {{400, 3}, {400, 10}},
        {{right - size.width() - 10, 300}, {right - size.width() - 10, 300}},  // just fits
        {{right - size.width() - 9, 300}, {right - size.width() - 20, 300}},
        {{400, bottom - size.height() + 5}, {400, bottom - size.height() - 10}},
    };
    for (const Case& c : cases) {
        emit palette->movePos(c.to);
        EXPECT_EQ(palette->pos(), c.expected) << c.to.x() << "," << c.to.y();
    }
}

}  // namespace
