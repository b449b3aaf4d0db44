#pragma once
// A board for the tests: a view with one page over a vector model whose ink
// engine is scripted, a fake clock, and a recorder of usage reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QTouchEvent>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/tests/fake_engine.h"
#include "board/canvas/whiteboard_services.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/tool_state.h"
#include "platform/clock.h"

class GraphicsStrokeItem;

struct UsageReport {
    std::string eventId, moduleId, oid, ext;
};

class RecordingServices : public WhiteboardServices {
 public:
    void datacollect(const std::string& eventId, const std::string& moduleId, const std::string& oid,
                     const std::string& ext) override {
        reports.push_back({eventId, moduleId, oid, ext});
    }
    std::string currentUserId() const override { return userId; }
    std::string appProcessName() const override { return "folioboard"; }
    std::vector<std::string> eventIds() const;

    std::vector<UsageReport> reports;
    std::string userId = "u-42";
};

// Creates the application object the widgets need (once per program).
void ensureApplication();

// A stroke along the row y from x = 100 to 400, drawn with the pen (its samples'
// dots overlap: a line without gaps).
std::vector<QPointF> row(double y);
// The page drawn whole at its size: its ink, without the tools.
QImage picture(GraphicsScene* page);
// Whether the page shows the pen's ink (white) at `at`.
bool inkAt(GraphicsScene* page, QPoint at);
// The pixels of two pictures of one size that differ by more than 8 in a colour
// channel (antialiased edges drawn from outlines moved there and back agree within it).
int differingPixels(const QImage& a, const QImage& b);

class BoardTest : public ::testing::Test {
 protected:
    void SetUp() override;
    void TearDown() override;

    GraphicsScene* scene() const { return view->graphicsScene(); }
    VirtualCanvas::CCanvas* modelPage() { return facade->manager().currentPage(); }
    ToolState* tools() const { return ToolState::instance(); }

    // A pen stroke through the scene: press at the first point, moves, release at the last.
    void drawStroke(const std::vector<QPointF>& points);
    // A stroke of `pieces` drawn pieces (one per sample with the default brush).
    void drawPieces(int pieces, QPointF from = QPointF(100, 100));
    // A stroke group of rectangles, added to the shown page.
    GraphicsStrokeItem* addRectGroup(const QList<QRectF>& rects);
    // A left-button mouse event on the view's viewport at `pos`.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
    // The page's items of a type that are not inside a group.
    int looseItems(int type) const;
    // Back to one empty page shown, with an empty history (the next row of a table).
    void emptyBoard();

    FakeEngine engine;
    platform::FakeClock clock{1000};
    RecordingServices services;
    std::unique_ptr<CanvasFacade> facade;
    GraphicsView* view = nullptr;
};

// Touch events for a view's viewport.
class TouchScript {
 public:
    explicit TouchScript(GraphicsView* view);
    ~TouchScript();
    // Sends one touch event with the given points (id, position, state).
    void send(QEvent::Type type, uint32_t timestamp, const QList<QTouchEvent::TouchPoint>& points);
    static QTouchEvent::TouchPoint point(int id, QPointF pos, Qt::TouchPointState state);

 private:
    GraphicsView* view_;
    QTouchDevice* device_;
};
