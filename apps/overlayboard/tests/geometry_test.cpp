#include <gtest/gtest.h>

#include "apps/overlayboard/src/board_geometry.h"

namespace {

BoardPlacement screen1920(int side = 1, int reserved = 0) {
    BoardPlacement p;
    p.availableRect = QRect(0, 0, 1920, 1040);
    p.side = side;
    p.reservedHeight = reserved;
    return p;
}

TEST(BoardGeometry, DockingTakesAHalfOfTheAvailableArea) {
    struct Case {
        int side;
        int reserved;
        QPoint p;
        QRect dock;
    } cases[] = {
        {1, 0, {960, 520}, {959, 519, 959, 519}},  // start-up: screen centre goes right
        {1, 0, {100, 520}, {0, 519, 959, 519}},
        {1, 120, {960, 520}, {959, 399, 959, 519}},
        {2, 0, {960, 0}, {959, 0, 959, 1039}},
        {2, 120, {0, 0}, {0, 0, 959, 919}},
        {7, 0, {960, 0}, {0, 0, 1919, 1039}},  // no such side: the whole area
    };
    for (const Case& c : cases) {
        const QRect dock = dockRect(screen1920(c.side, c.reserved), c.side, c.p);
        EXPECT_EQ(dock, c.dock) << c.side << " " << c.reserved;
    }
    EXPECT_EQ(layoutGeometry(QRect(959, 519, 959, 519)), QRect(959, 519, 958, 518));
}

TEST(BoardGeometry, ClampingKeepsTheBoardAboveTheReservedHeight) {
    const QSize size(958, 518);
    EXPECT_EQ(clampInside(screen1920(), size, {-30, -5}), QPoint(0, 0));
    EXPECT_EQ(clampInside(screen1920(), size, {1500, 900}), QPoint(1919 - 958, 1039 - 518));
    EXPECT_EQ(clampInside(screen1920(1, 120), size, {959, 519}), QPoint(959, 1039 - 120 - 518));
    EXPECT_EQ(clampInside(screen1920(), size, {300, 200}), QPoint(300, 200));
}

TEST(BoardGeometry, ReservedHeightIsTheFullHeightWithTheStartUpRectangles) {
    BoardPlacement p = screen1920();
    p.outerRectB = p.availableRect;
    p.outerRectC = p.availableRect;
    EXPECT_EQ(reservedHeightFor(p, 120), 120);
    EXPECT_EQ(reservedHeightFor(p, 0), 0);
    EXPECT_EQ(reservedHeightFor(p, -40), 0);
    // The collapsed board keeps its tab and margin inside the right edge.
    EXPECT_EQ(collapsedX(p, 43, 12), 1920 - 55);
    EXPECT_LT(collapsedX(screen1920(), 43, 12), 0);  // empty rectangles: off screen
}

TEST(BoardGeometry, DragStripReachesFivePixelsAboveAndStopsBeforeItsRightEdge) {
    const QRect strip(0, 492, 958, 26);
    EXPECT_TRUE(onDragStrip(strip, {10, 487}));
    EXPECT_FALSE(onDragStrip(strip, {10, 486}));
    EXPECT_TRUE(onDragStrip(strip, {957, 500}));
    EXPECT_FALSE(onDragStrip(strip, {958, 500}));
    EXPECT_TRUE(onDragStrip(strip, {0, 517}));
    EXPECT_FALSE(onDragStrip(strip, {0, 518}));
}

TEST(BoardGeometry, FullHeightBoardSnapsByDirectionOrByCentre) {
    const BoardPlacement full = screen1920(2);
    const QPoint left(0, 0), right(960, 0);
    const QRect rightOfMiddle(700, 0, 958, 1038);
    // A swipe over a twentieth of the width (96) picks the half by direction.
    EXPECT_EQ(dragReleaseTarget(full, {-97, 0}, {}, rightOfMiddle), left);
    EXPECT_EQ(dragReleaseTarget(full, {97, 0}, {}, QRect(0, 0, 958, 1038)), right);
    // A shorter one by the centre.
    EXPECT_EQ(dragReleaseTarget(full, {-96, 0}, {}, rightOfMiddle), right);
    EXPECT_EQ(dragReleaseTarget(full, {50, 0}, {}, QRect(400, 0, 958, 1038)), left);
    // A lower-half board stays where it was dropped.
    EXPECT_EQ(dragReleaseTarget(screen1920(1), {-500, 3}, {123, 456}, rightOfMiddle), QPoint(123, 456));
}

}  // namespace
