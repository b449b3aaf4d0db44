#include "board/scene/gesture.h"

#include <cmath>

namespace gesture {

namespace {

double pointDistance(const TouchRecord& a, const TouchRecord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance of the first two touch points; 0 for fewer points.
double spread(const Input& in) {
    return in.touches.size() < 2 ? 0.0 : pointDistance(in.touches[0], in.touches[1]);
}

}  // namespace

void Recognizer::reset() {
    pinchScale_ = 1.0;
    hasStart_ = hasTwoStart_ = hasLast_ = false;
}

void Recognizer::feed(Input& in) {
    if (in.reset) reset();

    double sx = 0, sy = 0;
    int live = 0;
    for (const TouchRecord& t : in.touches) {
        if (t.state == PointReleased) continue;
        sx += t.x;
        sy += t.y;
        ++live;
    }
    in.centroid = live > 0 ? TouchRecord::centroid(sx / live, sy / live) : last_.centroid;

    if (!hasStart_) {
        start_ = in;
        hasStart_ = true;
    }
    if (in.touches.size() > 1 && !hasTwoStart_) {
        twoStart_ = in;
        hasTwoStart_ = true;
    }
    in.elapsed = in.timestamp - start_.timestamp;
    in.distance = std::hypot(start_.centroid.x - in.centroid.x, start_.centroid.y - in.centroid.y);
    if (in.reset && in.elapsed < static_cast<uint32_t>(threshold_)) {
        if (in.touches.size() == 1) {
            kind_ = Draw;
        } else if (in.touches.size() == 2) {
            kind_ = Pinch;
        } else if (in.touches.size() > 2) {
            kind_ = Pan;
        }
    }
    in.kind = kind_;
    in.dx = in.centroid.x - start_.centroid.x;
    in.dy = in.centroid.y - start_.centroid.y;

    in.ratio = last_.ratio;
    if (hasTwoStart_ && in.multiTouch && in.touches.size() >= 2) {
        // Two fingers that started on one spot give no reference distance:
        // the first input where they stand apart becomes the reference.
        if (spread(twoStart_) <= 0.0) twoStart_ = in;
        const double reference = spread(twoStart_);
        if (reference > 0.0) in.ratio = spread(in) / reference;
    }

    if (in.elapsed > static_cast<uint32_t>(threshold_) || in.kind == Draw) dispatch(in);

    last_ = in;
    hasLast_ = true;
}

void Recognizer::dispatch(Input& in) {
    if (in.kind != Draw && in.elapsed < 75) {
        // Multi-finger gestures are held back for their first 75 ms; the
        // reference input stays where it was.
        if (hasLast_) in = last_;
        return;
    }
    switch (in.kind) {
        case Draw:
            if (touch_ && in.event) touch_(in.event);
            break;
        case Pan:
            if (!pan_) break;
            if (in.state == Moving) {
                in.state = last_.state;
                pan_(in.distance, in.centroid.x - last_.centroid.x, in.centroid.y - last_.centroid.y, in);
            } else if (in.state == Finished || in.state == Cancelled) {
                in.state = Finished;
                pan_(in.distance, 0, 0, in);
            }
            break;
        case Pinch:
            if (!pinch_) break;
            if (in.state == Moving) {
                in.state = last_.state;
                // A step against a zero ratio has no meaning (fingers on one
                // spot); it is skipped, never passed on as infinite or NaN.
                if (!(last_.ratio > 0.0) || !(in.ratio > 0.0)) break;
                const double step = std::trunc(in.ratio / last_.ratio * 1000.0) / 1000.0;
                if (!std::isfinite(step) || step <= 0.0) break;
                pinchScale_ *= step;
                pinch_(step, in.distance, in.centroid.x - last_.centroid.x, in.centroid.y - last_.centroid.y,
                       in.centroid.x, in.centroid.y, in);
            } else if (in.state == Finished || in.state == Cancelled) {
                in.state = Finished;
                if (hasLast_) in.centroid = last_.centroid;
                pinch_(1.0, in.distance, 0, 0, in.centroid.x, in.centroid.y, in);
            }
            break;
        default: break;
    }
}

}  // namespace gesture
