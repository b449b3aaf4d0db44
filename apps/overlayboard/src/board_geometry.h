#pragma once
// Where the board sits: its docking record and the pure geometry rules behind
// docking, clamping, the strip drag and the room left for the toolbar.
#include <QPoint>
#include <QRect>
#include <QSize>

class QObject;

struct BoardPlacement {
    QRect availableRect;  // docking and clamping area
    int side = 1;         // 1 lower-half board, 2 full-height board
    QRect restoreRect;    // geometry saved when collapsing
    QRect outerRectB;     // enters the reserved height
    QRect outerRectC;     // enters the reserved height and the collapsed position
    int toolbarFullHeight = 0;
    int reservedHeight = 0;  // kept free above the bottom of the available area
    QObject* application = nullptr;
};

// The rectangle handed to the layout when docking to `side` near point p: the
// left or right half (whichever holds p shifted by a quarter width), the lower
// half above the reserved height (side 1) or down to it (side 2).
QRect dockRect(const BoardPlacement& placement, int side, const QPoint& p);
// The window geometry a layout rectangle gives (one pixel less each way).
QRect layoutGeometry(const QRect& r);
// p clamped so a window of `size` stays inside the area above the reserved height.
QPoint clampInside(const BoardPlacement& placement, const QSize& size, const QPoint& p);
// h less outerRectB's height plus outerRectC's; 0 when not above 0.
int reservedHeightFor(const BoardPlacement& placement, int fullHeight);
// A press on the drag strip: its columns up to but not its right edge, its rows
// from five pixels above it to its bottom.
bool onDragStrip(const QRect& strip, const QPoint& pos);
// Where a strip drag ends: a lower-half board stays where dropped; a full-height
// board snaps to a half, by direction after a swipe over a twentieth of the
// width, else by where its centre is.
QPoint dragReleaseTarget(const BoardPlacement& placement, const QPoint& delta, const QPoint& dropped,
                         const QRect& current);
// The window's x while collapsed.
int collapsedX(const BoardPlacement& placement, int tabWidth, int margin);
