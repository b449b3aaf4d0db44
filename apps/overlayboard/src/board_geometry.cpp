#include "apps/overlayboard/src/board_geometry.h"

#include <algorithm>
#include <cstdlib>

QRect dockRect(const BoardPlacement& placement, int side, const QPoint& p) {
    const QRect& a = placement.availableRect;
    int w = a.right() - a.left();
    int h = a.bottom() - a.top();
    int x = a.left();
    int y = a.top();
    if (side == 1 || side == 2) {
        w /= 2;
        if (p.x() + w / 2 > (a.left() + a.right()) / 2)
            x = a.left() + w;
        if (side == 1) {
            h /= 2;
            y = a.top() + h - placement.reservedHeight;
        } else {
            h -= placement.reservedHeight;
        }
    }
    return QRect(x, y, w, h);
}

QRect layoutGeometry(const QRect& r) { return QRect(r.x(), r.y(), r.right() - r.left(), r.bottom() - r.top()); }

QPoint clampInside(const BoardPlacement& placement, const QSize& size, const QPoint& p) {
    const QRect& a = placement.availableRect;
    QPoint q = p;
    if (q.x() < a.left())
        q.setX(a.left());
    else if (q.x() + size.width() > a.right())
        q.setX(a.right() - size.width());
    const int floor = a.bottom() - placement.reservedHeight;
    if (q.y() < a.top())
        q.setY(a.top());
    else if (q.y() + size.height() > floor)
        q.setY(floor - size.height());
    return q;
}

int reservedHeightFor(const BoardPlacement& placement, int fullHeight) {
    const long long reserved = static_cast<long long>(fullHeight) - placement.outerRectB.height() +
                               placement.outerRectC.height();
    const long long screen = std::max(placement.availableRect.height(), 0);
    return static_cast<int>(std::min(std::max(reserved, 0LL), screen));
}

bool onDragStrip(const QRect& strip, const QPoint& pos) {
    return pos.x() >= strip.left() && pos.x() < strip.left() + strip.width() && pos.y() >= strip.top() - 5 &&
           pos.y() <= strip.bottom();
}

QPoint dragReleaseTarget(const BoardPlacement& placement, const QPoint& delta, const QPoint& dropped,
                         const QRect& current) {
    const QRect& a = placement.availableRect;
    if (placement.side != 2)
        return dropped;
    const QPoint left(a.x(), a.y());
    const QPoint right(a.x() + a.width() / 2, a.y());
    if (std::abs(delta.x()) > a.width() / 20)
        return delta.x() > 0 ? right : left;
    return 2 * current.x() + current.width() < a.right() + a.left() ? left : right;
}

int collapsedX(const BoardPlacement& placement, int tabWidth, int margin) {
    return placement.outerRectC.width() - tabWidth - margin;
}
