// Shapes built from engine output points and eraser centres.
#include <gtest/gtest.h>

#include "board/canvas/geometry.h"

using namespace VirtualCanvas;

namespace {

InkPoint pt(float x, float y, float w = 0) {
    InkPoint p;
    p.x = x;
    p.y = y;
    p.w = w;
    return p;
}

const CCurveF& curveAt(const CGraphList& g, std::size_t i) {
    EXPECT_EQ(g.kindAt(i), Curve);
    return *static_cast<const CCurveF*>(g.at(i));
}

void expectPoints(const CCurveF& c, const std::vector<CPointF>& want) {
    ASSERT_EQ(c.points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(c.points[i].x, want[i].x, 1e-4) << "point " << i;
        EXPECT_NEAR(c.points[i].y, want[i].y, 1e-4) << "point " << i;
    }
}

}  // namespace

TEST(CanvasOutline, TwoPointsGiveRightSideThenLeftSideReversed) {
    CGraphList g;
    g.addOutline({pt(0, 0, 1), pt(10, 0, 2)});
    // Moving along +x the left side lies at +y.
    expectPoints(curveAt(g, 0), {{0, -1}, {10, -2}, {10, 2}, {0, 1}});
}

TEST(CanvasOutline, InnerPointAppearsOncePerSegmentOnEachSide) {
    CGraphList g;
    g.addOutline({pt(0, 0, 1), pt(10, 0, 1), pt(10, 10, 1)});
    // Segment 1 runs along +x, segment 2 along +y (left side at -x).
    expectPoints(curveAt(g, 0), {{0, -1}, {10, -1}, {11, 0}, {11, 10}, {9, 10}, {9, 0}, {10, 1}, {0, 1}});
}

TEST(CanvasOutline, FewerThanTwoPointsGiveAnEmptyCurve) {
    CGraphList g;
    g.addOutline({pt(3, 4, 1)});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_TRUE(curveAt(g, 0).points.empty());
}

TEST(CanvasPolyline, EmptyAddsNothingOnePointAddsOneCurve) {
    CGraphList g;
    g.addPolyline({});
    EXPECT_EQ(g.size(), 0u);
    EXPECT_TRUE(g.kinds().empty());
    g.addPolyline({pt(1, 2)});
    expectPoints(curveAt(g, 0), {{1, 2}});
}

TEST(CanvasDot, IsAnEllipseWithTheWidthAsRadius) {
    CGraphList g;
    g.addDot(pt(5, 6, 0));
    ASSERT_EQ(g.kindAt(0), Ellipse);
    const auto* e = static_cast<const CEllipseF*>(g.at(0));
    EXPECT_EQ(e->cx, 5);
    EXPECT_EQ(e->cy, 6);
    EXPECT_EQ(e->rx, 0);
    EXPECT_EQ(e->shapeCode(), 2);
}

// The band between a 2x2 rectangle at the origin (a: -1..1) and one at B
// (b: B-1..B+1) joins the corners on the outer edges of the sweep.
struct BandCase {
    const char* move;
    float bx, by;
    int octant;
    std::vector<CPointF> corners;
};

class CanvasBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(CanvasBand, CornersFollowTheDirection) {
    const BandCase& c = GetParam();
    EXPECT_EQ(octant(pt(0, 0), pt(c.bx, c.by)), c.octant);
    CGraphList g;
    g.addBand(pt(0, 0), pt(c.bx, c.by), {2, 2});
    expectPoints(curveAt(g, 0), c.corners);
}

INSTANTIATE_TEST_SUITE_P(
    CanvasAllDirections, CanvasBand,
    ::testing::Values(BandCase{"left", -10, 0, 0, {{-1, 1}, {-9, 1}, {-9, -1}, {-1, -1}}},
                      BandCase{"up-left", -10, -10, 1, {{-1, 1}, {-11, -9}, {-9, -11}, {1, -1}}},
                      BandCase{"up", 0, -10, 2, {{-1, -1}, {-1, -9}, {1, -9}, {1, -1}}},
                      BandCase{"up-right", 10, -10, 3, {{-1, -1}, {9, -11}, {11, -9}, {1, 1}}},
                      BandCase{"right", 10, 0, 4, {{1, -1}, {9, -1}, {9, 1}, {1, 1}}},
                      BandCase{"down-right", 10, 10, 5, {{1, -1}, {11, 9}, {9, 11}, {-1, 1}}},
                      BandCase{"down", 0, 10, 6, {{1, 1}, {1, 9}, {-1, 9}, {-1, 1}}},
                      BandCase{"down-left", -10, 10, 7, {{1, 1}, {-9, 11}, {-11, 9}, {-1, -1}}},
                      BandCase{"none", 0, 0, 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<BandCase>& i) {
        std::string n = i.param.move;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

TEST(CanvasRect, CentreAndSizeGiveCorners) {
    const CRectF r = makeRect(pt(60, 45), {100, 50});
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 20);
    EXPECT_EQ(r.x2, 110);
    EXPECT_EQ(r.y2, 70);
}
