// Spirits: shapes from output points, end marks, eraser sweeps.
#include <gtest/gtest.h>

#include "board/canvas/spirits.h"
#include "board/canvas/tests/fake_engine.h"

using namespace VirtualCanvas;

namespace {

InkPoint pt(float x, float y, bool end = false) {
    InkPoint p;
    p.x = x;
    p.y = y;
    p.w = 1;
    p.end = end;
    return p;
}

}  // namespace

TEST(CanvasStrokeSpirit, OnePointIsADotThreePointsADotAnOutlineAndADot) {
    CStrokeSpirit one;
    EXPECT_FALSE(one.buildGraphs({}));
    ASSERT_TRUE(one.buildGraphs({pt(0, 0)}));
    EXPECT_EQ(one.graphs().kinds(), (std::vector<int>{Ellipse}));

    CStrokeSpirit three;
    ASSERT_TRUE(three.buildGraphs({pt(0, 0), pt(5, 0), pt(5, 5)}));
    EXPECT_EQ(three.graphs().kinds(), (std::vector<int>{Ellipse, Curve, Ellipse}));
    EXPECT_EQ(static_cast<const CCurveF*>(three.graphs().at(1))->points.size(), 8u);
}

TEST(CanvasEllipseSpirit, EachEndMarkClosesAContourAndTheRestIsDropped) {
    CEllipseStrokeSpirit s;
    ASSERT_TRUE(s.buildGraphs({pt(0, 0), pt(1, 0), pt(2, 0, true), pt(3, 0), pt(4, 0, true), pt(5, 0)}));
    ASSERT_EQ(s.graphs().kinds(), (std::vector<int>{Curve, Curve}));
    EXPECT_EQ(static_cast<const CCurveF*>(s.graphs().at(0))->points.size(), 3u);
    const auto* second = static_cast<const CCurveF*>(s.graphs().at(1));
    ASSERT_EQ(second->points.size(), 2u);
    EXPECT_EQ(second->points[0].x, 3);
}

TEST(CanvasStrokeSpirit, ProcessPointMarksOnlyTheLastOutputOfAFinishedStroke) {
    FakeEngine engine;
    InkEngine client;
    client.createInstance();
    int rc = -1;

    CMaoStrokeSpirit brush;
    engine.queuedResults = {{1, 1, 2, 1, 2, 2, 2, 1}};
    auto out = brush.processPoint(pt(0, 0), true, client, rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].end);
    EXPECT_TRUE(out[1].end);

    engine.queuedResults = {{1, 1, 2, 1}};
    out = brush.processPoint(pt(0, 0), false, client, rc);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].end);

    engine.emptyResults = true;
    EXPECT_TRUE(brush.processPoint(pt(0, 0), true, client, rc).empty());

    // The base class puts the sample itself in front of the output.
    engine.emptyResults = false;
    engine.queuedResults = {{7, 8, 2, 1}};
    CStrokeSpirit base;
    out = base.processPoint(pt(3, 4), false, client, rc);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(out[1].x, 7);
}

TEST(CanvasEllipseSpirit, ProcessPointRepeatsTheFirstPointOfAContour) {
    FakeEngine engine;
    InkEngine client;
    client.createInstance();
    engine.params["brush_type"] = "2";
    int rc = -1;
    CEllipseStrokeSpirit s;
    engine.queuedResults = {{1, 1, 1, 2, 2, 0}};
    auto out = s.processPoint(pt(0, 0), false, client, rc);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].x, 1);
    EXPECT_EQ(out[2].y, 1);

    engine.queuedResults = {{1, 1, 0}};
    EXPECT_EQ(s.processPoint(pt(0, 0), false, client, rc).size(), 1u);
}

TEST(CanvasEraseSpirit, ShapesAtEveryCentreJoinedByBands) {
    CRectEraseSpirit rect(10, 10);
    EXPECT_FALSE(rect.buildEraseGraphs());
    for (float x : {0.f, 30.f, 60.f}) rect.addCentre(pt(x, 0), false);
    ASSERT_TRUE(rect.buildEraseGraphs());
    EXPECT_EQ(rect.graphs().kinds(), (std::vector<int>{Rect, Curve, Rect, Curve, Rect}));
    EXPECT_EQ(rect.lastCentre(), std::make_pair(60.f, 0.f));

    CRoundRectEraseSpirit round(10, 10, 3);
    round.addCentre(pt(0, 0), false);
    round.addCentre(pt(0, 30), true);
    ASSERT_TRUE(round.buildEraseGraphs());
    EXPECT_EQ(round.graphs().kinds(), (std::vector<int>{RoundRect, Curve, RoundRect}));

    CEraseSpirit plain;
    EXPECT_EQ(plain.lastCentre(), std::make_pair(0.f, 0.f));
    EXPECT_FALSE(plain.buildEraseGraphs());
}

TEST(CanvasStrokeSpirit, BrushTypeChoosesTheClass) {
    struct Case {
        int brush;
        bool ellipse;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}, Case{5, false}}) {
        std::unique_ptr<CStrokeSpirit> s(newStrokeSpirit(c.brush));
        ASSERT_TRUE(s) << c.brush;
        EXPECT_EQ(dynamic_cast<CEllipseStrokeSpirit*>(s.get()) != nullptr, c.ellipse) << c.brush;
    }
    for (int none : {0, 6, -1}) EXPECT_EQ(newStrokeSpirit(none), nullptr);
}
