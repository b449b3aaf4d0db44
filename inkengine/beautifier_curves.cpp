// Shared curve builders (quadratic Bezier through each new point, straight
// interpolation for short strokes) and the pencil pass.
#include <cmath>

#include "inkengine/curve_math.h"
#include "inkengine/engine_log.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

void track_besutifier::interpolate_segment(const BeautPoint& a, const BeautPoint& b,
                                           PointList& out) {
    float dx = b.x - a.x, dy = b.y - a.y;
    int32_t n = steps_for(beaut_distance(dx, dy), kCurveStep);
    if (n < 2) {
        out.push_back(a);
        out.push_back(b);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back(beaut_point(a.w + (b.w - a.w) * t, a.x + dx * t, a.y + dy * t, 1));
    }
    out.push_back(beaut_point(b.w, b.x, b.y, b.status));
}

void track_besutifier::end_at_second_point(const BeautPoint& p, PointList& out) {
    if (p.x == anchor_.x && p.y == anchor_.y) {
        anchor_.status = 0;
        out.push_back(anchor_);
    } else {
        interpolate_segment(anchor_, p, out);
    }
}

void track_besutifier::smooth_curve_const(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                          const BeautPoint& c, PointList& out) {
    if (n < 2) n = 2;
    const float w = prm_.max_width;
    float kx = bezier_control(p.x, a.x, c.x), ky = bezier_control(p.y, a.y, c.y);
    if (c.status <= 1) {
        for (int32_t i = 0;; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            if (static_cast<double>(t) > 0.499) break;
            out.push_back(
                beaut_point(w, bezier_at(a.x, kx, c.x, t), bezier_at(a.y, ky, c.y, t), 1));
        }
        anchor_ = beaut_point(w, bezier_midpoint(a.x, kx, c.x), bezier_midpoint(a.y, ky, c.y), 1);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(
                beaut_point(w, bezier_at(a.x, kx, c.x, t), bezier_at(a.y, ky, c.y, t), 1));
        }
        anchor_ = beaut_point(w, c.x, c.y, 1);
    }
    out.push_back(anchor_);
}

void track_besutifier::smooth_curve_brush(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                          const BeautPoint& c, PointList& out) {
    if (n < 2) n = 2;
    float kx = bezier_control(p.x, a.x, c.x), ky = bezier_control(p.y, a.y, c.y);
    float kw = bezier_control(p.w, a.w, c.w);
    if (c.status <= 1) {
        for (int32_t i = 0;; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            if (static_cast<double>(t) > 0.499) break;
            out.push_back(beaut_point(bezier_at(a.w, kw, c.w, t), bezier_at(a.x, kx, c.x, t),
                                      bezier_at(a.y, ky, c.y, t), 1));
        }
        BeautPoint na;
        na.w = bezier_midpoint(a.w, kw, c.w);
        na.x = bezier_midpoint(a.x, kx, c.x);
        na.y = bezier_midpoint(a.y, ky, c.y);
        na.pressure = bezier_midpoint(
            a.pressure, bezier_control(p.pressure, a.pressure, c.pressure), c.pressure);
        na.speed = bezier_midpoint(a.speed, bezier_control(p.speed, a.speed, c.speed), c.speed);
        float ktime = static_cast<float>(static_cast<double>(p.time) +
                                         0.1 * static_cast<double>(static_cast<int64_t>(
                                             static_cast<uint64_t>(c.time) -
                                             static_cast<uint64_t>(a.time))));
        double t = 0.25 * static_cast<double>(a.time) + 0.5 * static_cast<double>(ktime) +
                   0.25 * static_cast<double>(c.time);
        // Converted as an unsigned 64-bit value; done through the signed range
        // so that negative and out-of-range times stay defined.
        int64_t ti;
        if (std::isnan(t))
            ti = 0;
        else if (t >= 9223372036854775807.0)
            ti = INT64_MAX;
        else if (t <= -9223372036854775808.0)
            ti = INT64_MIN;
        else
            ti = static_cast<int64_t>(t);
        na.time = ti;
        na.status = 1;
        anchor_ = na;
    } else {
        for (int32_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(beaut_point(bezier_at(a.w, kw, c.w, t), bezier_at(a.x, kx, c.x, t),
                                      bezier_at(a.y, ky, c.y, t), 1));
        }
        BeautPoint na = c;
        na.status = 1;
        anchor_ = na;
    }
    out.push_back(anchor_);
}

void track_besutifier::smooth_curve_start(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                          const BeautPoint& c, PointList& out) {
    if (n < 2) return;
    float kx = bezier_control(p.x, a.x, c.x), ky = bezier_control(p.y, a.y, c.y);
    const double root_half = std::pow(0.5, 0.5);
    for (int32_t i = 0;; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        if (static_cast<double>(t) > 0.499) break;
        double f = std::pow(static_cast<double>(t), 0.5) / root_half;
        float w = a.w + static_cast<float>(f * static_cast<double>(c.w - a.w));
        out.push_back(beaut_point(w, bezier_at(a.x, kx, c.x, t), bezier_at(a.y, ky, c.y, t), 1));
    }
    anchor_ = beaut_point(prm_.max_width, bezier_midpoint(a.x, kx, c.x),
                          bezier_midpoint(a.y, ky, c.y), 1);
    out.push_back(anchor_);
}

void track_besutifier::smooth_curve_end_const(int32_t n, const BeautPoint& a,
                                              const BeautPoint& p, const BeautPoint& e,
                                              PointList& out) {
    if (n < 2) {
        out.push_back(a);
        out.push_back(p);
        out.push_back(e);
        return;
    }
    float kx = bezier_control(p.x, a.x, e.x), ky = bezier_control(p.y, a.y, e.y);
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back(
            beaut_point(prm_.max_width, bezier_at(a.x, kx, e.x, t), bezier_at(a.y, ky, e.y, t), 1));
    }
    out.push_back(beaut_point(e.w, e.x, e.y, 0));
}

void track_besutifier::smooth_curve_end_brush(int32_t n, const BeautPoint& a,
                                              const BeautPoint& p, const BeautPoint& e,
                                              PointList& out) {
    if (n < 2) {
        out.push_back(a);
        out.push_back(p);
        out.push_back(e);
        return;
    }
    float kx = bezier_control(p.x, a.x, e.x), ky = bezier_control(p.y, a.y, e.y);
    float kw = bezier_control(p.w, a.w, e.w);
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back(beaut_point(bezier_at(a.w, kw, e.w, t), bezier_at(a.x, kx, e.x, t),
                                  bezier_at(a.y, ky, e.y, t), 1));
    }
    out.push_back(beaut_point(e.w, e.x, e.y, 0));
}

int32_t track_besutifier::calcu_rst_pencil(EngineInputPoint pt, PointList& out) {
    BeautPoint p =
        beaut_point(prm_.max_width, static_cast<float>(pt.x), static_cast<float>(pt.y), pt.status);
    if (pt.point_id < 1) {
        anchor_ = p;
        stage_ = pt.status > 0 ? 2 : 1;
        out.push_back(anchor_);
        return 0;
    }
    if (pt.status < 1) {
        if (stage_ == 2) {
            end_at_second_point(p, out);
        } else {
            float len = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y) +
                        beaut_distance(previous_.x - p.x, previous_.y - p.y);
            smooth_curve_end_const(steps_for(len, kCurveStep), anchor_, previous_, p, out);
        }
        stage_ = 1;
        return 0;
    }
    const BeautPoint& ref = stage_ == 2 ? anchor_ : previous_;
    if (pt.status == 1 && within_min_move(p, ref)) return 0;
    if (stage_ == 2) {
        before_previous_ = beaut_point(anchor_.w, anchor_.x, anchor_.y, anchor_.status);
    } else {
        float len = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y) +
                    beaut_distance(previous_.x - p.x, previous_.y - p.y);
        smooth_curve_const(steps_for(len, kCurveStep), anchor_, previous_, p, out);
        before_previous_ = previous_;
    }
    if (stage_ < INT32_MAX) ++stage_;
    previous_ = p;
    previous_.status = p.status > 1 ? 1 : p.status;
    return 0;
}

}  // namespace inkengine
