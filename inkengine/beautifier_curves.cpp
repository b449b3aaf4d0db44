// Shared curve builders (quadratic Bezier through each new point, straight
// interpolation for short strokes) and the pencil pass.
#include <cmath>

#include "inkengine/engine_log.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

namespace {

// Control point K = P + 0.1 (C - A); the product is taken in double.
float control(float p, float a, float c) {
    return p + static_cast<float>(0.1 * static_cast<double>(c - a));
}

float bezier(float a, float k, float c, float t) {
    float u = 1.0f - t;
    return u * u * a + 2.0f * t * u * k + t * t * c;
}

// B(0.5) = 0.25 A + 0.5 K + 0.25 C, in double, stored as float.
float midpoint(float a, float k, float c) {
    return static_cast<float>(0.25 * static_cast<double>(a) + 0.5 * static_cast<double>(k) +
                              0.25 * static_cast<double>(c));
}

BeautPoint curve_point(float w, float x, float y, int32_t status) {
    BeautPoint p;
    p.w = w;
    p.x = x;
    p.y = y;
    p.status = status;
    return p;
}

}  // namespace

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
        out.push_back(curve_point(a.w + (b.w - a.w) * t, a.x + dx * t, a.y + dy * t, 1));
    }
    out.push_back(curve_point(b.w, b.x, b.y, b.status));
}

void track_besutifier::smooth_curve_const(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                          const BeautPoint& c, PointList& out) {
    if (n < 2) n = 2;
    const float w = prm_.max_width;
    float kx = control(p.x, a.x, c.x), ky = control(p.y, a.y, c.y);
    if (c.status <= 1) {
        for (int32_t i = 0;; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            if (static_cast<double>(t) > 0.499) break;
            out.push_back(curve_point(w, bezier(a.x, kx, c.x, t), bezier(a.y, ky, c.y, t), 1));
        }
        anchor_ = curve_point(w, midpoint(a.x, kx, c.x), midpoint(a.y, ky, c.y), 1);
    } else {
        for (int32_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(curve_point(w, bezier(a.x, kx, c.x, t), bezier(a.y, ky, c.y, t), 1));
        }
        anchor_ = curve_point(w, c.x, c.y, 1);
    }
    out.push_back(anchor_);
}

void track_besutifier::smooth_curve_brush(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                          const BeautPoint& c, PointList& out) {
    if (n < 2) n = 2;
    float kx = control(p.x, a.x, c.x), ky = control(p.y, a.y, c.y);
    float kw = control(p.w, a.w, c.w);
    if (c.status <= 1) {
        for (int32_t i = 0;; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            if (static_cast<double>(t) > 0.499) break;
            out.push_back(curve_point(bezier(a.w, kw, c.w, t), bezier(a.x, kx, c.x, t),
                                      bezier(a.y, ky, c.y, t), 1));
        }
        BeautPoint na;
        na.w = midpoint(a.w, kw, c.w);
        na.x = midpoint(a.x, kx, c.x);
        na.y = midpoint(a.y, ky, c.y);
        na.pressure = midpoint(a.pressure, control(p.pressure, a.pressure, c.pressure),
                               c.pressure);
        na.speed = midpoint(a.speed, control(p.speed, a.speed, c.speed), c.speed);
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
            out.push_back(curve_point(bezier(a.w, kw, c.w, t), bezier(a.x, kx, c.x, t),
                                      bezier(a.y, ky, c.y, t), 1));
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
    float kx = control(p.x, a.x, c.x), ky = control(p.y, a.y, c.y);
    const double root_half = std::pow(0.5, 0.5);
    for (int32_t i = 0;; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        if (static_cast<double>(t) > 0.499) break;
        double f = std::pow(static_cast<double>(t), 0.5) / root_half;
        float w = a.w + static_cast<float>(f * static_cast<double>(c.w - a.w));
        out.push_back(curve_point(w, bezier(a.x, kx, c.x, t), bezier(a.y, ky, c.y, t), 1));
    }
    anchor_ = curve_point(prm_.max_width, midpoint(a.x, kx, c.x), midpoint(a.y, ky, c.y), 1);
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
    float kx = control(p.x, a.x, e.x), ky = control(p.y, a.y, e.y);
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back(
            curve_point(prm_.max_width, bezier(a.x, kx, e.x, t), bezier(a.y, ky, e.y, t), 1));
    }
    out.push_back(curve_point(e.w, e.x, e.y, 0));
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
    float kx = control(p.x, a.x, e.x), ky = control(p.y, a.y, e.y);
    float kw = control(p.w, a.w, e.w);
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        out.push_back(curve_point(bezier(a.w, kw, e.w, t), bezier(a.x, kx, e.x, t),
                                  bezier(a.y, ky, e.y, t), 1));
    }
    out.push_back(curve_point(e.w, e.x, e.y, 0));
}

int32_t track_besutifier::calcu_rst_pencil(EngineInputPoint pt, PointList& out) {
    BeautPoint p = curve_point(prm_.max_width, static_cast<float>(pt.x),
                               static_cast<float>(pt.y), pt.status);
    if (pt.point_id < 1) {
        anchor_ = p;
        stage_ = pt.status > 0 ? 2 : 1;
        out.push_back(anchor_);
        return 0;
    }
    if (pt.status < 1) {
        if (stage_ == 2) {
            if (p.x == anchor_.x && p.y == anchor_.y) {
                anchor_.status = 0;
                out.push_back(anchor_);
            } else {
                interpolate_segment(anchor_, p, out);
            }
        } else {
            float len = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y) +
                        beaut_distance(previous_.x - p.x, previous_.y - p.y);
            smooth_curve_end_const(steps_for(len, kCurveStep), anchor_, previous_, p, out);
        }
        stage_ = 1;
        return 0;
    }
    const BeautPoint& ref = stage_ == 2 ? anchor_ : previous_;
    if (pt.status == 1 && std::fabs(p.x - ref.x) < kMinMove && std::fabs(p.y - ref.y) < kMinMove)
        return 0;
    if (stage_ == 2) {
        before_previous_ = curve_point(anchor_.w, anchor_.x, anchor_.y, anchor_.status);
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
