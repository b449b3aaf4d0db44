// Boolean operations on painter paths: exact where edges meet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/qt/path_clip.h"
#include "testsupport/log_lines.h"

namespace {

// The area a path covers: its rings' signed areas summed (winding fill, holes
// running against their outer ring).
double area(const QPainterPath& path) {
    double sum = 0;
    for (const QPolygonF& ring : pathclip::flatten(path, 0.01)) {
        for (int i = 0; i < ring.size(); ++i) {
            const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
            sum += a.x() * b.y() - b.x() * a.y();
        }
    }
    return std::abs(sum / 2);
}

// A rectangle with corners rounded by a tenth of its width and height, as the
// boards' eraser cuts.
QPainterPath roundedRect(const QRectF& r) {
    QPainterPath p;
    p.addRoundedRect(r, 10, 10, Qt::RelativeSize);
    return p;
}

// The path as kept in single precision.
QPainterPath inSinglePrecision(QPainterPath path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        path.setElementPositionAt(i, static_cast<float>(e.x), static_cast<float>(e.y));
    }
    return path;
}

}  // namespace

// A thin bar cut in two by the corner of a rounded eraser, kept in single
// precision, then cut again by the same eraser (the next motion's shapes meet the
// cut along its edges): both pieces stay, wherever the bar lies under the corner.
TEST(PathClip, CuttingAgainAlongACutKeepsEveryPiece) {
    const QPainterPath eraser = roundedRect(QRectF(261, 220, 40, 60));
    for (int i = 0; i < 350; ++i) {  // the bar within the eraser's width, up to its corner
        const double x = 295 + i * 0.01;
        SCOPED_TRACE(x);
        QPainterPath bar;
        bar.addRect(QRectF(x, 150, 2.5, 200));
        const QPainterPath once = inSinglePrecision(*pathclip::combine(bar, eraser, pathclip::Op::Subtract, 0.05));
        EXPECT_NEAR(area(once), area(bar) - area(*pathclip::combine(bar, eraser, pathclip::Op::Intersect, 0.05)), 0.01);
        const QPainterPath twice = *pathclip::combine(once, eraser, pathclip::Op::Subtract, 0.05);
        ASSERT_NEAR(area(twice), area(once), 0.01);
        ASSERT_EQ(twice.toSubpathPolygons().size(), 2);
    }
}

// Shapes that overlap count once each, whichever way each runs; what they cut
// from an outline is their whole area.
TEST(PathClip, UnitedShapesCoverTheirWholeAreaWhicheverWayTheyRun) {
    const QPolygonF square(QRectF(0, 0, 10, 10));
    QPolygonF reversed(QRectF(5, 0, 10, 10));
    std::reverse(reversed.begin(), reversed.end());
    const QPainterPath both = *pathclip::unite({square, reversed});
    EXPECT_NEAR(area(both), 150, 1e-6);
    EXPECT_TRUE(both.contains(QPointF(7, 5))) << "where they overlap";

    QPainterPath sheet;
    sheet.addRect(QRectF(-10, -10, 40, 30));
    EXPECT_NEAR(area(*pathclip::combine(sheet, both, pathclip::Op::Subtract, 0.05)), 1200 - 150, 1e-6);
}

// Each path is read with its own fill rule: two overlapping figures of one path
// cover their overlap with winding fill, and leave it out with odd-even fill.
TEST(PathClip, EachPathIsReadWithItsOwnFillRule) {
    QPainterPath figures;
    figures.addRect(QRectF(0, 0, 10, 10));
    figures.addRect(QRectF(5, 0, 10, 10));
    QPainterPath sheet;
    sheet.addRect(QRectF(0, 0, 20, 10));
    figures.setFillRule(Qt::WindingFill);
    EXPECT_NEAR(area(*pathclip::combine(sheet, figures, pathclip::Op::Intersect, 0.05)), 150, 1e-6);
    figures.setFillRule(Qt::OddEvenFill);
    EXPECT_NEAR(area(*pathclip::combine(sheet, figures, pathclip::Op::Intersect, 0.05)), 100, 1e-6);
}

// Input the clipper cannot take (a coordinate beyond its range, NaN or infinite)
// gives no result, which a caller tells from an empty one; nothing throws, and each
// kind of failure is logged once.
TEST(PathClip, InputTheClipperCannotTakeGivesNoResultAndIsLoggedOnce) {
    testsupport::LogLines::install();
    pathclip::forgetLoggedFailures();
    QPainterPath bar;
    bar.addRect(QRectF(0, 0, 10, 10));
    // Painter paths hold finite coordinates only; polygons hold any.
    for (const double away : {6e15, 1e16, -1e16, 1e100}) {
        SCOPED_TRACE(away);
        QPainterPath far;
        far.addRect(QRectF(away, 0, 10, 10));
        for (const pathclip::Op op : {pathclip::Op::Union, pathclip::Op::Subtract}) {
            EXPECT_FALSE(pathclip::combine(bar, far, op, 0.05));
            EXPECT_FALSE(pathclip::combine(far, bar, op, 0.05));
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double away : {6e15, nan, inf, -inf}) {
        SCOPED_TRACE(away);
        const QPolygonF far({QPointF(0, 0), QPointF(away, 0), QPointF(0, 10)});
        EXPECT_FALSE(pathclip::unite({QPolygonF(QRectF(0, 0, 10, 10)), far}));
        EXPECT_FALSE(pathclip::uniteEach({QPolygonF(QRectF(0, 0, 10, 10)), far}));
        EXPECT_FALSE(pathclip::uniteEach({far}));
    }
    EXPECT_EQ(testsupport::LogLines::count("pathclip: the polygon clipper refused its input"), 1);
    EXPECT_EQ(testsupport::LogLines::all().size(), 1u);

    // Just within the range, and an empty result: results both.
    QPainterPath near;
    near.addRect(QRectF(4e15, 0, 10, 10));
    const std::optional<QPainterPath> both = pathclip::combine(bar, near, pathclip::Op::Union, 0.05);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->toSubpathPolygons().size(), 2);
    const std::optional<QPainterPath> nothing = pathclip::combine(bar, bar, pathclip::Op::Subtract, 0.05);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->isEmpty());
}

// Figures united one after another each fill where they wind: a figure crossing
// itself keeps both loops (they turn against each other), also where a square
// turning against one of them lies on it.
TEST(PathClip, UnitedEachFigureFillsWhereItWinds) {
    const QPolygonF bow({QPointF(0, 0), QPointF(20, 10), QPointF(20, 0), QPointF(0, 10)});
    const std::optional<QPainterPath> united =
        pathclip::uniteEach({bow, QPolygonF(QRectF(2, 3, 4, 4)), QPolygonF(QRectF(14, 3, 4, 4))});
    ASSERT_TRUE(united);
    for (const QPointF& inside : {QPointF(1, 5), QPointF(4, 5), QPointF(16, 5), QPointF(19, 5)})
        EXPECT_TRUE(united->contains(inside)) << inside.x() << "," << inside.y();
    EXPECT_FALSE(united->contains(QPointF(10, 1)));
    EXPECT_NEAR(area(*united), 100, 1e-6);  // the bow's two triangles, the squares within them
}
