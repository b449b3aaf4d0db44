// Pen strokes on a page: from samples to path items to one stroke group with
// one undo command, the fountain pen's provisional pieces, the hold timer,
// the busy board and the usage report.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/undo_manager.h"

namespace {

// The engine's envelope answer with `contours` closed triangles around (x, y).
std::vector<float> contours(float x, float y, int count) {
    std::vector<float> out;
    for (int c = 0; c < count; ++c) {
        const float cx = x + 20 * c;
        out.insert(out.end(), {cx - 3, y, 1, cx, y - 3, 1, cx + 3, y + 3, 0});
    }
    return out;
}

class PenStroke : public BoardTest {
 protected:
    void SetUp() override {
        BoardTest::SetUp();
        tools()->setTool(ToolMode::Pen);
    }
    // Pixels of the page (painted afresh) in the pen's colour.
    int inkPixels() {
        const QImage page = scene()->renderPixmap(1.0f).toImage();
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) n += QColor(page.pixel(x, y)) == tools()->penColour();
        return n;
    }
};

}  // namespace

TEST_F(PenStroke, EndsAsOneGroupWithOneMergedItemAndOneCommand) {
    tools()->setBrushType(4);
    clock.set(5000);
    drawStroke({{100, 100}, {110, 105}, {120, 110}, {130, 112}});

    GraphicsScene* s = scene();
    ASSERT_EQ(s->groups().size(), 1);
    GraphicsStrokeItem* group = s->groups().front();
    EXPECT_EQ(group->type(), 11);
    EXPECT_EQ(group->scene(), s);
    ASSERT_EQ(group->childItems().size(), 1);
    EXPECT_EQ(group->childItems().front()->type(), 6);
    EXPECT_TRUE(s->penPieces().empty()) << "the drawn pieces were merged away";
    EXPECT_TRUE(s->strokeItems().isEmpty());
    EXPECT_TRUE(s->tailItems().isEmpty());
    EXPECT_TRUE(s->spiritId().empty());
    EXPECT_FALSE(tools()->isBusy());
    EXPECT_EQ(UndoManager::instance()->undoCount(), 1);
    EXPECT_EQ(s->keptCommands().size(), 1u);

    // Samples are stamped by the board's clock and numbered from 0; the
    // last one is the release.
    ASSERT_EQ(engine.inputs.size(), 4u * 6);
    EXPECT_EQ(engine.sampleColumns(0)[2], "0");
    EXPECT_EQ(engine.sampleColumns(3)[2], "3");
    EXPECT_NE(engine.sampleColumns(0)[4].find("5000"), std::string::npos) << engine.sampleColumns(0)[4];

    // The merged outline covers every piece (the engine answers each sample
    // with a small triangle above it).
    const QPainterPath merged = group->shape();
    for (QPointF p : {QPointF(100, 99.7), QPointF(120, 109.7), QPointF(130, 111.7)}) {
        EXPECT_TRUE(merged.contains(p)) << p.x();
    }
    EXPECT_FALSE(merged.contains(QPointF(115, 105)));
}

TEST_F(PenStroke, PieceCountDecidesWhetherTheStrokeIsMerged) {
    struct Case {
        int pieces;
        int children;
    };
    for (const Case& c : {Case{2, 1}, Case{99, 1}, Case{100, 100}, Case{130, 130}}) {
        drawPieces(c.pieces, QPointF(50, 50 + c.pieces));
        GraphicsStrokeItem* group = scene()->groups().back();
        EXPECT_EQ(group->childItems().size(), c.children) << c.pieces << " pieces";
        EXPECT_TRUE(scene()->penPieces().empty());
    }
    EXPECT_EQ(scene()->groups().size(), 4);
}

TEST_F(PenStroke, FountainPenKeepsOnlyTheFirstCurveWhileDrawing) {
    tools()->setBrushType(4);
    GraphicsScene* s = scene();
    s->pressAt({10, 10});
    s->moveAt({12, 10});
    s->moveAt({14, 10});
    EXPECT_EQ(s->strokeItems().size(), 3);
    engine.queuedResults.push_back(contours(16, 10, 3));
    s->moveAt({16, 10});  // the fourth point answers with three curves
    EXPECT_EQ(s->strokeItems().size(), 4);
    EXPECT_EQ(s->tailItems().size(), 2);

    s->onTimeout();  // a hold answer keeps all its curves
    engine.queuedResults.push_back(contours(18, 10, 3));
    s->moveAt({18, 10});
    EXPECT_EQ(s->tailItems().size(), 4);

    engine.queuedResults.push_back(contours(20, 10, 3));
    s->releaseAt({20, 10});  // the last point keeps all three
    EXPECT_TRUE(s->tailItems().isEmpty());
    EXPECT_TRUE(s->penPieces().empty()) << "provisional pieces are deleted at the end";
    ASSERT_EQ(s->groups().size(), 1);
    EXPECT_TRUE(s->groups().front()->shape().contains(QPointF(60, 11))) << "third curve of the last answer";
    // (56, 10): inked by the provisional curves of two answers alone.
    EXPECT_NE(QColor(s->renderPixmap(1.0f).toImage().pixel(56, 10)), tools()->penColour());
}

TEST_F(PenStroke, HoldingStillResendsTheLastPointOnce) {
    GraphicsScene* s = scene();
    s->pressAt({10, 10});
    EXPECT_FALSE(s->holdTimer()->isActive());
    s->moveAt({20, 20});
    EXPECT_TRUE(s->holdTimer()->isActive());
    EXPECT_EQ(s->holdTimer()->interval(), 50);
    const std::size_t before = engine.inputs.size();

    // Held for longer than the countdown: the point is sent again, once (the
    // timer stops with it).
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.inputs.size() > before; }, 5000));
    ASSERT_EQ(engine.inputs.size(), before + 6);
    const auto resent = engine.sampleColumns(before / 6);
    EXPECT_EQ(resent[0].substr(0, 2), "20");
    EXPECT_EQ(resent[3], "2") << "held point status";
    EXPECT_FALSE(s->holdTimer()->isActive());

    s->moveAt({30, 30});
    EXPECT_TRUE(s->holdTimer()->isActive());
    s->releaseAt({30, 30});
    EXPECT_FALSE(s->holdTimer()->isActive());
    const std::size_t after = engine.inputs.size();
    s->onTimeout();
    EXPECT_EQ(engine.inputs.size(), after) << "nothing pending after the release";
}

TEST_F(PenStroke, BusyBoardDropsPresses) {
    GraphicsScene* s = scene();
    s->pressAt({10, 10});
    ASSERT_TRUE(tools()->isBusy());
    const std::size_t inputs = engine.inputs.size();

    s->pressAt({300, 300});
    EXPECT_EQ(s->lastPoint(), QPointF(10, 10));
    EXPECT_EQ(engine.inputs.size(), inputs);
    s->releaseAt({20, 20});
    EXPECT_FALSE(tools()->isBusy());
    tools()->setTool(ToolMode::MoveGroup);
    EXPECT_EQ(modelPage()->mode(), 0);
}

// A tool chosen while a stroke is under way waits for the stroke's end: the
// stroke keeps its own tool to the end, however it ends (its release, a second
// finger's cancel, the view losing the pointer), and the tool chosen last
// meanwhile is the board's from then on.
TEST_F(PenStroke, AToolChosenMidStrokeTakesOverAtTheStrokesEnd) {
    struct Case {
        const char* name;
        ToolMode stroke;
        std::vector<ToolMode> chosen;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"pen, eraser chosen, released", ToolMode::Pen, {ToolMode::Eraser},
         [this] { mouse(QEvent::MouseButtonRelease, {200, 100}); }},
        {"pen, eraser then select chosen, released", ToolMode::Pen, {ToolMode::Eraser, ToolMode::Select},
         [this] { mouse(QEvent::MouseButtonRelease, {200, 100}); }},
        {"pen, pen chosen again, released", ToolMode::Pen, {ToolMode::Pen},
         [this] { mouse(QEvent::MouseButtonRelease, {200, 100}); }},
        {"eraser, pen chosen, released", ToolMode::Eraser, {ToolMode::Pen},
         [this] { mouse(QEvent::MouseButtonRelease, {200, 100}); }},
        {"pen, select chosen, cancelled by a second finger", ToolMode::Pen, {ToolMode::Select},
         [this] { scene()->cancelStroke(); }},
        {"pen, eraser chosen, the view hidden", ToolMode::Pen, {ToolMode::Eraser},
         [this] {
             view->hide();
             view->show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyBoard();
        tools()->setTool(c.stroke);
        mouse(QEvent::MouseButtonPress, {100, 100});
        mouse(QEvent::MouseMove, {150, 100});
        for (ToolMode t : c.chosen) tools()->setTool(t);
        EXPECT_EQ(tools()->tool(), c.stroke) << "the stroke keeps its tool";
        EXPECT_EQ(modelPage()->mode(), canvasModeOf(c.stroke));
        mouse(QEvent::MouseMove, {200, 100});
        if (c.stroke == ToolMode::Pen) {
            EXPECT_TRUE(inkAt(scene(), {200, 100})) << "the pen draws on after the choice";
        }
        c.end();
        EXPECT_FALSE(tools()->isBusy());
        EXPECT_EQ(tools()->tool(), c.chosen.back()) << "the tool chosen last is the board's";
        EXPECT_EQ(modelPage()->mode(), canvasModeOf(c.chosen.back()));

        // The next stroke is drawn with it.
        const int groups = scene()->groups().size();
        mouse(QEvent::MouseButtonPress, {100, 300});
        mouse(QEvent::MouseMove, {200, 300});
        mouse(QEvent::MouseButtonRelease, {200, 300});
        EXPECT_EQ(scene()->groups().size(), groups + (c.chosen.back() == ToolMode::Pen ? 1 : 0));
        EXPECT_EQ(inkAt(scene(), {200, 300}), c.chosen.back() == ToolMode::Pen);
    }
}

// A point the engine fails on (an error code, or a fault inside the engine
// while it hands out its answer) is reported and left out; the stroke goes on.
TEST_F(PenStroke, APointTheEngineFailsOnIsReportedAndTheStrokeGoesOn) {
    struct Case {
        const char* what;
        int code;
        bool fault;
    };
    for (const Case& c : {Case{"an error code", 1017, false}, Case{"a fault in the engine's read", -1, true}}) {
        SCOPED_TRACE(c.what);
        QSignalSpy errors(view, &GraphicsView::alg_error);
        GraphicsScene* s = scene();
        s->pressAt({10, 10});
        ASSERT_EQ(s->strokeItems().size(), 1);
        (c.fault ? engine.faultingResults : engine.getResultCode) = c.fault ? 1 : c.code;
        s->moveAt({40, 10});
        engine.getResultCode = 0;
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.front().front().toInt(), c.code);
        EXPECT_EQ(s->strokeItems().size(), 1);
        s->moveAt({70, 10});
        EXPECT_EQ(s->strokeItems().size(), 2) << "the stroke goes on with the next point";
        s->releaseAt({100, 10});
        EXPECT_FALSE(tools()->isBusy());
        ASSERT_FALSE(s->groups().isEmpty());
        EXPECT_TRUE(s->groups().back()->shape().contains(QPointF(70, 10)));
    }
    EXPECT_EQ(scene()->groups().size(), 2);
}

TEST_F(PenStroke, FinishedStrokeIsReportedOnlyByTheWhiteboard) {
    tools()->setPenColour(QColor(255, 0, 10));
    tools()->setPenKind(2);
    tools()->setWidthIndex(3);
    drawPieces(3);
    ASSERT_EQ(services.reports.size(), 1u);
    const UsageReport& r = services.reports.front();
    EXPECT_EQ(r.eventId, "00000002");
    EXPECT_EQ(r.moduleId, "0000001C");
    EXPECT_EQ(r.oid, "u-42");
    EXPECT_EQ(r.ext, R"({"info":{"penid":"2","color":"#ff000a","widthid":"3"}})");

    tools()->setText("overlayboard");
    drawPieces(3);
    EXPECT_EQ(services.reports.size(), 1u);
}

TEST_F(PenStroke, PathItemsTakeTheirLookFromTheTool) {
    tools()->setPenColour(Qt::red);
    GraphicsPathItem pen;
    EXPECT_EQ(pen.brush().color(), QColor(Qt::red));
    EXPECT_EQ(pen.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(pen.pen().style(), Qt::NoPen);
    EXPECT_EQ(pen.zValue(), 1);
    tools()->setTool(ToolMode::Select);
    GraphicsPathItem other;
    EXPECT_EQ(other.brush().style(), Qt::NoBrush);
    EXPECT_EQ(other.zValue(), 0);
}

TEST_F(PenStroke, CancelledStrokeLeavesNothingBehind) {
    GraphicsScene* s = scene();
    s->pressAt({10, 10});
    s->moveAt({20, 10});
    ASSERT_EQ(modelPage()->spirits().size(), 1u);
    ASSERT_GT(inkPixels(), 0);
    s->cancelStroke();
    EXPECT_TRUE(s->penPieces().empty());
    EXPECT_EQ(inkPixels(), 0);
    EXPECT_TRUE(modelPage()->spirits().empty());
    EXPECT_TRUE(s->spiritId().empty());
    EXPECT_FALSE(tools()->isBusy());
    EXPECT_FALSE(s->holdTimer()->isActive());
}
