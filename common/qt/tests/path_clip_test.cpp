// Boolean operations on painter paths: exact where edges meet.
#include <gtest/gtest.h>

#include <cmath>

#include "common/qt/path_clip.h"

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
        const QPainterPath once = inSinglePrecision(pathclip::combine(bar, eraser, pathclip::Op::Subtract, 0.05));
        EXPECT_NEAR(area(once), area(bar) - area(pathclip::combine(bar, eraser, pathclip::Op::Intersect, 0.05)), 0.01);
        const QPainterPath twice = pathclip::combine(once, eraser, pathclip::Op::Subtract, 0.05);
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
    const QPainterPath both = pathclip::unite({square, reversed});
    EXPECT_NEAR(area(both), 150, 1e-6);
    EXPECT_TRUE(both.contains(QPointF(7, 5))) << "where they overlap";

    QPainterPath sheet;
    sheet.addRect(QRectF(-10, -10, 40, 30));
    EXPECT_NEAR(area(pathclip::combine(sheet, both, pathclip::Op::Subtract, 0.05)), 1200 - 150, 1e-6);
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
    EXPECT_NEAR(area(pathclip::combine(sheet, figures, pathclip::Op::Intersect, 0.05)), 150, 1e-6);
    figures.setFillRule(Qt::OddEvenFill);
    EXPECT_NEAR(area(pathclip::combine(sheet, figures, pathclip::Op::Intersect, 0.05)), 100, 1e-6);
}
