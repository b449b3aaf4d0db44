// The eraser on the real ink engine: a wipe takes the ink it passes over and
// nothing else, whatever the pen and its width, the eraser's size, the stroke's
// angle and place, and the wipe's step, height and direction; its undo brings the
// whole stroke back and its redo the pieces it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/ink_data_settings.h"
#include "board/canvas/spirits.h"
#include "board/canvas/tests/test_support.h"
#include "board/scene/tests/board_fixture.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_manager.h"
#include "platform/clock.h"

namespace {

// A pen and an eraser a board offers.
struct Tools {
    const char* name;
    int brush;
    float width;
    QSize eraser;
};

// The writing board: its fountain pen and eraser at the three screen densities;
// the whiteboard: its pen and its pencil at the toolbar's widths, with its
// default eraser and the toolbar's two.
const Tools kTools[] = {
    {"WritingBoard", 2, 1.5f, QSize(40, 60)},
    {"WritingBoardMiddleDensity", 2, 1.2f, QSize(30, 45)},
    {"WritingBoardLowDensity", 2, 1.0f, QSize(25, 37)},
    {"WhiteboardPen", 4, 4.0f, QSize(80, 105)},
    {"WhiteboardPenThin", 4, 3.0f, QSize(38, 46)},
    {"WhiteboardPenWide", 4, 8.0f, QSize(115, 137)},
    {"WhiteboardPencil", 3, 4.0f, QSize(80, 105)},
    {"WhiteboardPencilMedium", 3, 5.0f, QSize(38, 46)},
};

void PrintTo(const Tools& tools, std::ostream* os) { *os << tools.name; }

// Whether `p` lies within the rectangle of `size` grown by `margin` on every
// side, somewhere on its straight way from centre `a` to centre `b`.
bool swept(QPointF p, QPointF a, QPointF b, QSizeF size, double margin) {
    double lo = 0, hi = 1;
    const auto within = [&](double pos, double from, double delta, double half) {
        // from + t * delta lies within `half` of `pos`
        if (std::abs(delta) < 1e-12) {
            if (std::abs(pos - from) > half) hi = -1;
            return;
        }
        double t0 = (pos - half - from) / delta, t1 = (pos + half - from) / delta;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    };
    within(p.x(), a.x(), b.x() - a.x(), size.width() / 2 + margin);
    within(p.y(), a.y(), b.y() - a.y(), size.height() / 2 + margin);
    return lo <= hi;
}

// `from` to `to` in `count` equal motions.
std::vector<QPointF> motions(QPointF from, QPointF to, int count) {
    std::vector<QPointF> points;
    for (int i = 0; i <= count; ++i) points.push_back(from + (to - from) * (static_cast<double>(i) / count));
    return points;
}

// `from` to `to` in motions `step` long (the last one shorter).
std::vector<QPointF> stepped(QPointF from, QPointF to, double step) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const int count = static_cast<int>(std::ceil(length / step));
    std::vector<QPointF> points;
    for (int i = 0; i <= count; ++i) points.push_back(from + d * std::min(1.0, i * step / length));
    return points;
}

std::vector<QPainterPath> outlinesOf(GraphicsScene* page) {
    std::vector<QPainterPath> all;
    for (GraphicsStrokeItem* g : page->groups()) {
        for (QGraphicsItem* child : g->childItems()) {
            if (child->type() == GraphicsPathItem::Type) {
                all.push_back(child->mapToScene(static_cast<GraphicsPathItem*>(child)->path()));
            }
        }
    }
    return all;
}

bool covers(const std::vector<QPainterPath>& outlines, QPointF p) {
    return std::any_of(outlines.begin(), outlines.end(), [p](const QPainterPath& o) { return o.contains(p); });
}

// The points of a grid half a pixel apart over the outlines that lie inside the
// ink by more than a hundredth of a pixel (the eraser's cuts are exact to a
// thousandth).
std::vector<QPointF> inkPoints(const std::vector<QPainterPath>& outlines) {
    QRectF bounds;
    for (const QPainterPath& o : outlines) bounds |= o.boundingRect();
    std::vector<QPointF> points;
    const double d = 0.01;
    for (double y = std::floor(bounds.top()); y <= bounds.bottom(); y += 0.5) {
        for (double x = std::floor(bounds.left()); x <= bounds.right(); x += 0.5) {
            const bool inside = covers(outlines, {x, y}) && covers(outlines, {x - d, y}) &&
                                covers(outlines, {x + d, y}) && covers(outlines, {x, y - d}) &&
                                covers(outlines, {x, y + d});
            if (inside) points.emplace_back(x, y);
        }
    }
    return points;
}

class WipeSweep : public ::testing::TestWithParam<Tools> {
 protected:
    static void SetUpTestSuite() { ASSERT_EQ(InkEngine::initialize("log_on=0,log_level=0"), 0); }
    static void TearDownTestSuite() { CanvasFacade::uninitEngine(); }

    void SetUp() override {
        ensureApplication();
        setInkDataUserId("");
        facade_ = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(quietCollector()));
        setBoardFacade(facade_.get());
        setBoardClock(&clock_);
        ToolState* ts = ToolState::instance();
        ts->setBusy(false);
        ts->setView(nullptr);
        ts->setPenColour(QColor(Qt::white));
        ts->setBackground(0, QColor(Qt::black));
        ts->setTool(ToolMode::None);
        view_ = new GraphicsView;
        view_->resize(800, 600);
        auto* page = new GraphicsScene(0, 0, 800, 600);
        view_->appendScene(page);
        page->addEraserItem();
        ts->setView(view_);
        PageManager::instance()->setView(view_);
        PageManager::instance()->setCurrentIndex(0);
        const Tools& tools = GetParam();
        ts->setBrushType(tools.brush);
        ts->setPenWidth(tools.width);
        ts->setEraserWidth(tools.eraser.width());
        ts->setEraserHeight(tools.eraser.height());
        page->updateEraserItem();
    }

    void TearDown() override {
        ToolState::instance()->setBusy(false);
        delete view_;
        EXPECT_EQ(UndoManager::instance()->undoCount(), 0);
        EXPECT_EQ(UndoManager::instance()->redoCount(), 0);
        setBoardClock(nullptr);
        setBoardFacade(nullptr);
    }

    GraphicsScene* scene() const { return view_->graphicsScene(); }

    // Presses at the first point, moves through the others and lifts at the
    // last, 8 ms apart.
    void drag(ToolMode tool, const std::vector<QPointF>& points) {
        ToolState::instance()->setTool(tool);
        GraphicsScene* s = scene();
        s->pressAt(points.front());
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            clock_.advance(8);
            s->moveAt(points[i]);
        }
        clock_.advance(8);
        s->releaseAt(points.back());
        QCoreApplication::processEvents();
    }

    // Every point of `ink` farther than a pixel from the eraser's `ways` is still
    // ink in `left`, and none well inside them (beyond its rounded corners).
    void expectWiped(const std::vector<QPointF>& ink, const std::vector<QPainterPath>& left,
                     const std::vector<std::pair<QPointF, QPointF>>& ways) {
        const QSizeF eraser(GetParam().eraser);
        const double corner = std::max(eraser.width(), eraser.height()) / 10 + 1;
        int lost = 0, kept = 0;
        for (QPointF p : ink) {
            const auto near = [&](double margin) {
                return std::any_of(ways.begin(), ways.end(),
                                   [&](const auto& w) { return swept(p, w.first, w.second, eraser, margin); });
            };
            if (!near(1.0)) lost += !covers(left, p);
            if (near(-corner)) kept += covers(left, p);
        }
        EXPECT_EQ(lost, 0) << "points of ink lost away from the eraser";
        EXPECT_EQ(kept, 0) << "points of ink left under the eraser";
    }

    std::unique_ptr<CanvasFacade> facade_;
    platform::FakeClock clock_{1000};
    GraphicsView* view_ = nullptr;
};

}  // namespace

// A stroke of 25 motions over 200 px at each angle and at places a fraction of a
// pixel apart; wipes across it near its start, in its middle and near its end, in
// steps of 3 to 8 px from two starts a half step apart, either way. After each
// wipe, every point of the ink farther than a pixel from the eraser's way is
// still ink; its undo gives back the stroke as drawn and its redo what the wipe
// left, the stroke still in the vector page.
TEST_P(WipeSweep, AWipeTakesOnlyTheInkAlongItsWay) {
    const Tools& tools = GetParam();
    const QSizeF eraser(tools.eraser);
    const double reach = std::hypot(eraser.width(), eraser.height());
    int wipes = 0;  // (every other wipe goes the other way)
    for (double angle : {90.0, 0.0, 45.0, 160.0}) {
        const QPointF along(std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180));
        const QPointF across(-along.y(), along.x());
        for (int place = 0; place < 6; ++place) {
            const QPointF centre = QPointF(400, 300) + across * (place * 0.35) + along * (place * 0.2);
            drag(ToolMode::Pen, motions(centre - along * 100, centre + along * 100, 25));
            ASSERT_EQ(scene()->groups().size(), 1);
            const std::string spirit = scene()->groups().front()->spiritId();
            const std::vector<QPainterPath> drawn = outlinesOf(scene());
            const std::vector<QPointF> ink = inkPoints(drawn);
            ASSERT_GT(ink.size(), 100u);
            for (double height : {-0.8, 0.0, 0.85}) {
                for (double step : {3.0, 4.0, 6.0, 8.0}) {
                    for (double start : {0.0, step / 2}) {
                        const double way = (place + wipes) % 2 ? 1 : -1;  // across the stroke, one way or the other
                        const QPointF from = centre + along * (100 * height) - across * (way * (reach - start));
                        const QPointF to = centre + along * (100 * height) + across * (way * reach);
                        SCOPED_TRACE(testing::Message() << "angle " << angle << ", place " << place << ", height "
                                                        << height << ", step " << step << ", start " << start);
                        drag(ToolMode::Eraser, stepped(from, to, step));
                        ++wipes;
                        const std::vector<QPainterPath> left = outlinesOf(scene());
                        expectWiped(ink, left, {{from, to}});
                        const VirtualCanvas::CCanvas* model = facade_->manager().currentPage();
                        EXPECT_TRUE(model->findSpirit(spirit)) << "the stroke stays in the vector page";

                        ASSERT_EQ(UndoManager::instance()->undoCount(), 2);
                        UndoManager::instance()->undo();
                        ASSERT_EQ(outlinesOf(scene()), drawn) << "the undo gives back the stroke as drawn";
                        UndoManager::instance()->redo();
                        EXPECT_EQ(outlinesOf(scene()), left) << "the redo leaves what the wipe left";
                        UndoManager::instance()->undo();
                        if (HasFailure()) return;
                    }
                }
            }
            scene()->clearPage();
        }
    }
}

// A wipe undone, another one made across the stroke elsewhere, and the first one
// redone: the redo cuts what it took from the stroke as the second wipe left it,
// and the two undos give back the stroke as drawn.
TEST_P(WipeSweep, ARedoneWipeCutsTheStrokeAsItIsThen) {
    const Tools& tools = GetParam();
    const double reach = std::hypot(tools.eraser.width(), tools.eraser.height());
    for (double angle : {90.0, 30.0}) {
        const QPointF along(std::cos(angle * M_PI / 180), std::sin(angle * M_PI / 180));
        const QPointF across(-along.y(), along.x());
        for (int place = 0; place < 4; ++place) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << ", place " << place);
            const QPointF centre = QPointF(400, 300) + across * (place * 0.4);
            drag(ToolMode::Pen, motions(centre - along * 100, centre + along * 100, 25));
            const std::vector<QPainterPath> drawn = outlinesOf(scene());
            const std::vector<QPointF> ink = inkPoints(drawn);
            const auto way = [&](double height) {
                return std::make_pair(centre + along * (100 * height) - across * reach,
                                      centre + along * (100 * height) + across * reach);
            };
            const auto first = way(-0.45), second = way(0.45);
            drag(ToolMode::Eraser, stepped(first.first, first.second, 3 + place));
            UndoManager* history = UndoManager::instance();
            history->undo();
            drag(ToolMode::Eraser, stepped(second.second, second.first, 8 - place));
            ASSERT_EQ(history->redoCount(), 1);
            history->redo();
            expectWiped(ink, outlinesOf(scene()), {first, second});
            history->undo();
            history->undo();
            EXPECT_EQ(outlinesOf(scene()), drawn) << "the undos give back the stroke as drawn";
            if (HasFailure()) return;
            scene()->clearPage();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, WipeSweep, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<Tools>& info) { return std::string(info.param.name); });
