// Brush pass: width from writing speed and pen pressure, smoothing of the
// width along the stroke, sharp tips after a quick flick.
#include <algorithm>
#include <cmath>

#include "inkengine/curve_math.h"
#include "inkengine/engine_log.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

namespace {

float clamp_width(float w, float lo, float hi) {
    if (w < lo) w = lo;
    if (w > hi) w = hi;
    return w;
}

float pow_f(float base, double exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), exponent));
}

}  // namespace

float track_besutifier::calc_point_width(BeautPoint& prev, BeautPoint& cur) {
    const float w = prm_.max_width;
    float v = w / (pow_f(cur.pressure, kPressureExponent) * pow_f(w, kWidthExponent) + 1.0f) *
              (1.0f - prm_.speed_weight);
    float tp = std::min(prm_.kp, v);
    float d = beaut_distance(cur.x - prev.x, cur.y - prev.y);
    int32_t dt = low_time_diff(cur.time, prev.time);
    float speed;
    if (dt > 0 && d > 0.0f) {
        speed = d / static_cast<float>(dt) / prm_.scale;
        if (speed > static_cast<float>(kSpeedCap)) speed = static_cast<float>(kSpeedCap);
    } else {
        speed = prev.speed;
    }
    cur.speed = speed;
    float ts = pow_f(speed, kSpeedExponent) * prm_.speed_coef * prm_.ks;
    if (ts > prm_.ks) ts = prm_.ks;
    cur.w = w - tp - ts;
    if (kSecondPointClamp && stage_ == 2) {
        if (cur.w > w - prm_.min_width) cur.w = w - prm_.min_width;
        prev.w = cur.w;
        prev.speed = cur.speed;
    }
    return d;
}

void track_besutifier::beaut_third_end_brush(BeautPoint e, PointList& out) {
    const float w_max = prm_.max_width, w_min = prm_.min_width;
    const BeautPoint* ref;
    if (within_min_move(e, previous_)) {
        size_t n = history_.size();
        if (n > 2 && static_cast<float>(history_[n - 2].x) == e.x &&
            static_cast<float>(history_[n - 2].y) == e.y)
            e.time = history_[n - 2].time;
        calc_point_width(before_previous_, e);
        ref = &before_previous_;
    } else {
        calc_point_width(previous_, e);
        ref = &previous_;
    }
    if (e.w > prm_.end_width_cap) e.w = prm_.end_width_cap;

    float ratio = ref->speed > 0.0f ? e.speed / ref->speed : e.speed;
    if (ratio > prm_.brush_nature_accel && e.speed > prm_.brush_nature_speed) e.w = w_min;

    float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
    float d2 = beaut_distance(e.x - previous_.x, e.y - previous_.y);
    float len = d1 + d2;
    float lim = prm_.brush_param_end_width_limit * len;
    if (e.w > w_min) {
        if (anchor_.w > previous_.w || previous_.w > e.w) {
            if (e.w < anchor_.w - lim || e.w > anchor_.w) e.w = anchor_.w - lim;
        } else if (e.w > anchor_.w + lim) {
            e.w = std::min(previous_.w, anchor_.w + lim);
        }
    } else if (anchor_.w - lim > e.w) {
        e.w = anchor_.w - lim;
    }
    if (len > 0.0f) {
        float r = d1 / len;
        // The tail's control width is taken before the end width is limited;
        // it gets the same limits, or a long tail dips far below the min
        // width, down to negative widths.
        previous_.w = clamp_width(anchor_.w - r * r * (anchor_.w - e.w), w_min, w_max);
    }
    e.w = clamp_width(e.w, w_min, w_max);
    smooth_curve_end_brush(steps_for(len, 0.0f), anchor_, previous_, e, out);
}

int32_t track_besutifier::calcu_rst_brush(EngineInputPoint pt, PointList& out) {
    const float w_max = prm_.max_width, w_min = prm_.min_width;
    BeautPoint p;
    p.w = w_max;
    p.x = static_cast<float>(pt.x);
    p.y = static_cast<float>(pt.y);
    p.status = pt.status;
    p.time = pt.time;
    p.pressure = pt.pressure;
    p.speed = 1.0f;

    if (pt.point_id < 1) {
        float v = w_max /
                  (pow_f(p.pressure, kPressureExponent) * pow_f(w_max, kWidthExponent) + 1.0f) *
                  (1.0f - prm_.speed_weight);
        p.w = w_max - std::min(prm_.kp, v) - prm_.ks;
        anchor_ = p;
        stage_ = pt.status > 0 ? 2 : 1;
        out.push_back(anchor_);
        return 0;
    }

    if (pt.status < 1) {
        int32_t ret = 0;
        if (prm_.record_mode > 1 && (ret = record_point_roi(prm_.record_mode, history_)) != 0)
            elog_error("track_besutifier::calcu_rst_brush | record_point_roi faild, ret = %d!", ret);
        if (ret == 0) {
            if (stage_ == 2) {
                if (p.x == anchor_.x && p.y == anchor_.y) {
                    anchor_.w = w_max - w_min;
                    anchor_.status = 0;
                    out.push_back(anchor_);
                } else {
                    calc_point_width(anchor_, p);
                    if (p.w > prm_.end_width_cap) p.w = prm_.end_width_cap;
                    float ratio = anchor_.speed > 0.0f ? p.speed / anchor_.speed : p.speed;
                    if (ratio > prm_.brush_nature_accel && p.speed > prm_.brush_nature_speed)
                        p.w = w_min;
                    interpolate_segment(anchor_, p, out);
                }
            } else {
                beaut_third_end_brush(p, out);
            }
        }
        history_.clear();
        stage_ = 1;
        return ret;
    }

    const BeautPoint& ref = stage_ == 2 ? anchor_ : previous_;
    if (within_min_move(p, ref)) return 0;

    if (stage_ == 2) {
        calc_point_width(anchor_, p);
        p.w = 0.6f * p.w + 0.4f * anchor_.w;
        double lim = static_cast<double>(low_time_diff(p.time, anchor_.time)) * 0.2 *
                         static_cast<double>(prm_.scale) +
                     static_cast<double>(anchor_.pressure) * 10.0;
        if (p.w > anchor_.w) {
            double bound = std::trunc(static_cast<double>(anchor_.w) + lim);
            if (static_cast<double>(p.w) > bound) p.w = static_cast<float>(bound);
        } else {
            double bound = std::trunc(static_cast<double>(anchor_.w) - lim);
            if (static_cast<double>(p.w) < bound) p.w = static_cast<float>(bound);
        }
        p.w = clamp_width(p.w, w_min, w_max);
        before_previous_ = anchor_;
    } else {
        float d2 = calc_point_width(previous_, p);
        float lim1 = prm_.brush_param_width_limit * d2;
        float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
        int32_t n = steps_for(d1 + d2, kCurveStep);
        p.w = static_cast<float>(0.165 * static_cast<double>(before_previous_.w) +
                                 0.335 * static_cast<double>(previous_.w) +
                                 0.5 * static_cast<double>(p.w));
        double lim2 = static_cast<double>(low_time_diff(p.time, previous_.time)) * 0.4 *
                          static_cast<double>(prm_.scale) +
                      static_cast<double>(previous_.pressure) * 10.0;
        float lim = static_cast<float>(std::min(static_cast<double>(lim1), lim2));
        if (p.w > previous_.w) {
            if (p.w > previous_.w + lim) p.w = previous_.w + lim;
        } else if (p.w < previous_.w - lim) {
            p.w = previous_.w - lim;
        }
        p.w = clamp_width(p.w, w_min, w_max);
        smooth_curve_brush(n, anchor_, previous_, p, out);
        before_previous_ = previous_;
    }
    if (stage_ < INT32_MAX) ++stage_;
    previous_ = p;
    if (previous_.status > 1) previous_.status = 1;
    return 0;
}

}  // namespace inkengine
