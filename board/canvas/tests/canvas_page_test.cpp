// One vector page: strokes, eraser paths, pen settings, history.
#include <gtest/gtest.h>

#include <memory>

#include "board/canvas/canvas_page.h"
#include "board/canvas/tests/fake_engine.h"

using namespace VirtualCanvas;

namespace {

InkPoint pt(float x, float y, int64_t time = 0) {
    InkPoint p;
    p.x = x;
    p.y = y;
    p.time = time;
    return p;
}

class CanvasPage : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_EQ(client.createInstance(), 0);
        page.create(CRectF(0, 0, 800, 600));
        page.setEngine(client);
        page.setBrushType(3);
        page.setEraserSize(10, 10);
    }

    // A whole stroke; returns its id.
    std::string stroke(float y) {
        CStrokeSpirit* s = nullptr;
        int rc = 0;
        EXPECT_TRUE(page.penPoint("", pt(0, y), false, s, rc));
        const std::string id = s ? s->id() : std::string();
        for (float x : {10.f, 20.f}) {
            CStrokeSpirit* seg = nullptr;
            EXPECT_TRUE(page.penPoint(id, pt(x, y), x == 20.f, seg, rc));
            delete seg;
        }
        return id;
    }

    std::vector<bool> visibility() const {
        std::vector<bool> v;
        for (CSpirit* s : page.spirits()) v.push_back(s->isVisible());
        return v;
    }

    FakeEngine engine;
    InkEngine client;
    CCanvas page;
};

}  // namespace

TEST_F(CanvasPage, StartedStrokeIsStoredAndContinuationsAreFreshSegments) {
    CStrokeSpirit* first = nullptr;
    int rc = -1;
    ASSERT_TRUE(page.penPoint("", pt(1, 1, 1000), false, first, rc));
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(page.spirits().size(), 1u);
    EXPECT_EQ(page.spirits()[0], first);
    EXPECT_EQ(first->id().size(), 36u);
    EXPECT_EQ(page.history(), (std::vector<int>{StrokeAdded}));

    CStrokeSpirit* seg = nullptr;
    ASSERT_TRUE(page.penPoint(first->id(), pt(5, 5, 1016), false, seg, rc));
    std::unique_ptr<CStrokeSpirit> owned(seg);
    EXPECT_NE(seg, first);
    EXPECT_EQ(seg->id(), first->id());
    EXPECT_FALSE(page.owns(seg));
    EXPECT_EQ(first->inputPoints().size(), 2u);
    EXPECT_EQ(page.spirits().size(), 1u);

    // An id the page does not know starts a new stroke.
    CStrokeSpirit* other = nullptr;
    ASSERT_TRUE(page.penPoint("no-such-id", pt(9, 9), false, other, rc));
    EXPECT_NE(other->id(), "no-such-id");
    EXPECT_TRUE(page.owns(other));
}

TEST_F(CanvasPage, SampleWithoutOutputStartsNothing) {
    engine.emptyResults = true;
    CStrokeSpirit* s = nullptr;
    int rc = -1;
    EXPECT_FALSE(page.penPoint("", pt(1, 1), false, s, rc));
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(page.spirits().empty());
    EXPECT_TRUE(page.history().empty());
    engine.emptyResults = false;
    EXPECT_TRUE(page.penPoint("", pt(1, 1), false, s, rc));
}

TEST_F(CanvasPage, LastKeptSampleCarriesTheEndMark) {
    const std::string id = stroke(0);
    auto* s = static_cast<CStrokeSpirit*>(page.findSpirit(id));
    ASSERT_EQ(s->inputPoints().size(), 3u);
    EXPECT_FALSE(s->inputPoints()[1].end);
    EXPECT_TRUE(s->inputPoints()[2].end);

    // Also when the last sample itself adds nothing.
    CStrokeSpirit* first = nullptr;
    int rc = 0;
    ASSERT_TRUE(page.penPoint("", pt(0, 50), false, first, rc));
    engine.emptyResults = true;
    CStrokeSpirit* seg = nullptr;
    EXPECT_FALSE(page.penPoint(first->id(), pt(5, 50), true, seg, rc));
    EXPECT_EQ(seg, nullptr);
    ASSERT_EQ(first->inputPoints().size(), 1u);
    EXPECT_TRUE(first->inputPoints()[0].end);
}

TEST_F(CanvasPage, PenWidthSendsMaximumAndDerivedMinimum) {
    struct Case {
        int brush;
        const char* min;
    };
    for (const Case c : {Case{3, "2.000000"}, Case{4, "1.000000"}, Case{1, "1.000000"}}) {
        page.setBrushType(c.brush);
        engine.paramLog.clear();
        EXPECT_EQ(page.setPenWidth(10), 0);
        EXPECT_EQ(engine.paramLog,
                  (std::vector<std::string>{"stroke_max_width=10.000000", std::string("stroke_min_width=") + c.min}));
    }
    EXPECT_EQ(engine.params["brush_type"], "1");
    EXPECT_EQ(page.engineVersion(), "9.9.9");
}

TEST_F(CanvasPage, BrushTypeWithoutAStrokeClassFailsEverySample) {
    page.setBrushType(6);
    CStrokeSpirit* s = nullptr;
    int rc = 0;
    EXPECT_FALSE(page.penPoint("", pt(1, 1), false, s, rc));
    EXPECT_TRUE(engine.inputs.empty());
}

TEST_F(CanvasPage, EraserPathsStoreTheirStartAndReturnSweptSegments) {
    CStrokeSpirit* s = nullptr;
    EXPECT_FALSE(page.erasePoint("", pt(0, 0), false, s));  // nothing to erase on an empty page
    EXPECT_EQ(s, nullptr);

    stroke(0);
    ASSERT_TRUE(page.erasePoint("", pt(0, 0, 555), false, s));
    ASSERT_TRUE(s);
    EXPECT_TRUE(page.owns(s));
    EXPECT_EQ(s->graphs().kinds(), (std::vector<int>{Rect}));
    EXPECT_EQ(s->inputPoints()[0].time, 0);  // eraser samples carry no time
    const std::string pathId = s->id();

    CStrokeSpirit* seg = nullptr;
    ASSERT_TRUE(page.erasePoint(pathId, pt(30, 0), true, seg));
    std::unique_ptr<CStrokeSpirit> owned(seg);
    EXPECT_FALSE(page.owns(seg));
    EXPECT_EQ(seg->id(), pathId);
    EXPECT_EQ(seg->graphs().kinds(), (std::vector<int>{Rect, Curve, Rect}));
    auto* stored = static_cast<CEraseSpirit*>(page.findSpirit(pathId));
    EXPECT_EQ(stored->lastCentre(), std::make_pair(30.f, 0.f));
    EXPECT_TRUE(stored->inputPoints().back().end);
    EXPECT_EQ(page.history(), (std::vector<int>{StrokeAdded, ErasePathAdded}));

    page.setEraserShape(10, 10, 4);
    CStrokeSpirit* round = nullptr;
    ASSERT_TRUE(page.erasePoint(pathId, pt(30, 30), false, round));
    std::unique_ptr<CStrokeSpirit> ownedRound(round);
    EXPECT_EQ(round->graphs().kinds(), (std::vector<int>{RoundRect, Curve, RoundRect}));
}

TEST_F(CanvasPage, UndoHidesAndRedoShowsStrokesInOrder) {
    stroke(0);
    stroke(50);
    page.undo();
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false}));
    page.redo();
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true}));
    page.undo();
    page.undo();
    page.undo();  // nothing left to undo
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false}));
    EXPECT_EQ(page.position(), -1);
    page.redo();
    page.redo();
    page.redo();  // nothing left to redo
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true}));
    EXPECT_EQ(page.position(), 1);
}

TEST_F(CanvasPage, PanAndZoomAreRecordedAndSwitchedByUndo) {
    page.pan(CTranslateMatrix(5, 5));
    EXPECT_TRUE(page.history().empty());  // no spirit, nothing recorded

    stroke(0);
    page.pan(CTranslateMatrix(5, 5));
    CScaleMatrix scale(2, 2);
    page.zoom(100, 200, scale);
    EXPECT_EQ(scale.cx(), 100);
    EXPECT_EQ(page.history(), (std::vector<int>{StrokeAdded, PageTransformed, PageTransformed}));

    auto active = [this] {
        std::vector<bool> v;
        for (const boost::any& a : page.spirits()[0]->transforms()) {
            if (auto* t = boost::any_cast<CTranslateMatrix>(&a)) v.push_back(t->isActive());
            if (auto* s = boost::any_cast<CScaleMatrix>(&a)) v.push_back(s->isActive());
        }
        return v;
    };
    page.undo();
    EXPECT_EQ(active(), (std::vector<bool>{true, false}));
    page.undo();
    EXPECT_EQ(active(), (std::vector<bool>{false, false}));
    page.redo();
    EXPECT_EQ(active(), (std::vector<bool>{true, false}));
}

TEST_F(CanvasPage, RemoveAndClearDestroySpirits) {
    const std::string a = stroke(0);
    stroke(50);
    page.removeSpirit("unknown");
    EXPECT_EQ(page.spirits().size(), 2u);
    page.removeSpirit(a);
    ASSERT_EQ(page.spirits().size(), 1u);
    EXPECT_EQ(page.findSpirit(a), nullptr);
    EXPECT_EQ(page.history().size(), 2u);  // history untouched

    page.clear();
    EXPECT_TRUE(page.spirits().empty());
    EXPECT_TRUE(page.history().empty());
    page.undo();
    EXPECT_EQ(page.position(), -1);
}
