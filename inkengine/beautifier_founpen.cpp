// Fountain-pen and nib passes: centre-line points with a nib scale, a
// square-root start, hooks after a quick end, and the nib's queue of live
// curve segments that are drawn again as they change.
#include <algorithm>
#include <cmath>

#include "inkengine/curve_math.h"
#include "inkengine/engine_log.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

float track_besutifier::speed_from(const BeautPoint& p, const BeautPoint& ref) const {
    float d = beaut_distance(p.x - ref.x, p.y - ref.y);
    int32_t dt = low_time_diff(p.time, ref.time);
    if (dt > 0 && d > 0.0f) {
        float s = d / static_cast<float>(dt);
        return s > static_cast<float>(kSpeedCap) ? static_cast<float>(kSpeedCap) : s;
    }
    return ref.speed;
}

void track_besutifier::smooth_curve_end_founpen(int32_t n, const BeautPoint& a,
                                                const BeautPoint& p, const BeautPoint& e,
                                                PointList& out) {
    if (n < 3) return;
    const float w_max = prm_.max_width;
    float kx = bezier_control(p.x, a.x, e.x), ky = bezier_control(p.y, a.y, e.y);
    if (plain_end_ == 0) {
        float wt = (1.0f - static_cast<float>(n) / (kTipLength * w_max)) * w_max;
        if (wt < prm_.min_width) wt = prm_.min_width;
        for (int32_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(beaut_point(a.w - t * t * (a.w - wt), bezier_at(a.x, kx, e.x, t),
                                      bezier_at(a.y, ky, e.y, t), 1));
        }
        out.push_back(beaut_point(wt, e.x, e.y, 0));
    } else {
        for (int32_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            out.push_back(
                beaut_point(w_max, bezier_at(a.x, kx, e.x, t), bezier_at(a.y, ky, e.y, t), 1));
        }
        out.push_back(beaut_point(e.w, e.x, e.y, 0));
    }
}

void track_besutifier::beaut_third_end_founpen(BeautPoint e, PointList& out) {
    const float w_max = prm_.max_width;
    e.w = w_max;
    plain_end_ = 1;
    float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
    float d2 = beaut_distance(e.x - previous_.x, e.y - previous_.y);
    int32_t n = steps_for(d1 + d2, kFountainStep);

    const bool at_prev = e.x == previous_.x && e.y == previous_.y;
    float d = 0.0f;
    if (at_prev) {
        e.speed = previous_.speed;
        float ratio = before_previous_.speed > 0.0f ? previous_.speed / before_previous_.speed
                                                    : kHookRatio + 1.0f;
        if (ratio > kHookRatio && previous_.speed > kHookSpeed) plain_end_ = 0;
    } else {
        d = beaut_distance(e.x - previous_.x, e.y - previous_.y);
        int32_t dt = low_time_diff(e.time, previous_.time);
        if (dt > 0) {
            e.speed = d / static_cast<float>(dt);
            float ratio = before_previous_.speed > 0.0f ? e.speed / before_previous_.speed
                                                        : kHookRatio + 1.0f;
            if (ratio > kHookRatio && e.speed > kHookSpeed) plain_end_ = 0;
        } else {
            e.speed = kHookSpeed + 0.1f;
            plain_end_ = 0;
        }
    }

    if (plain_end_ == 0) {
        double a = static_cast<double>(kHookLength) * 0.5 * static_cast<double>(w_max);
        double b = static_cast<double>(kHookLength) * static_cast<double>(w_max);
        bool extend = false;
        float k = kHookExtension;
        if (a > n) {
            n = 2 * n - 1;
            extend = true;
        } else if (b > n) {
            k = b > 0.0 ? static_cast<float>(1.0 - n / b) : kHookExtension;
            extend = true;
            n = b < 8192.0 ? static_cast<int32_t>(b) : 8192;
        }
        if (extend) {
            if (at_prev) {
                e.x = previous_.x + (previous_.x - anchor_.x) * k;
                e.y = previous_.y + (previous_.y - anchor_.y) * k;
            } else {
                float ex = e.x, ey = e.y;
                e.x = ex + (ex - previous_.x) * k;
                e.y = ey + (ey - previous_.y) * k;
            }
        }
        if (at_prev) {
            previous_.x = (e.x + anchor_.x) / 2.0f;
            previous_.y = (e.y + anchor_.y) / 2.0f;
        }
        draw_tail_ = 1;
    }
    if (kShortTail * w_max > (at_prev ? d1 : d)) draw_tail_ = 0;
    if (draw_tail_ > 0) smooth_curve_end_founpen(n, anchor_, previous_, e, out);
    stage_ = 1;
}

int32_t track_besutifier::calcu_rst_founpen(EngineInputPoint pt, PointList& out) {
    BeautPoint p =
        beaut_point(prm_.max_width, static_cast<float>(pt.x), static_cast<float>(pt.y), pt.status);
    p.time = pt.time;
    p.speed = 1.0f;

    if (pt.point_id < 1) {
        anchor_ = p;
        anchor_.w = prm_.fountain_start_width;
        stage_ = pt.status > 0 ? 2 : 1;
        out.push_back(anchor_);
        return 0;
    }
    if (pt.status < 1) {
        stroke_ended_ = 1;
        int32_t ret = 0;
        if (prm_.record_mode > 1 && (ret = record_point_roi(prm_.record_mode, history_)) != 0)
            elog_error("track_besutifier::calcu_rst_founpen | record_point_roi faild, ret = %d!",
                       ret);
        if (ret == 0) {
            if (stage_ == 2) {
                end_at_second_point(p, out);
            } else {
                beaut_third_end_founpen(p, out);
            }
        }
        history_.clear();
        stage_ = 1;
        return ret;
    }
    const BeautPoint& ref = stage_ == 2 ? anchor_ : previous_;
    if (pt.status == 1 && within_min_move(p, ref)) return 0;

    if (stage_ == 2) {
        p.speed = speed_from(p, anchor_);
        before_previous_ = anchor_;
    } else {
        p.speed = speed_from(p, previous_);
        float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
        float d2 = beaut_distance(previous_.x - p.x, previous_.y - p.y);
        int32_t n = steps_for(d1 + d2, kFountainStep);
        if (stage_ == 3)
            smooth_curve_start(n, anchor_, previous_, p, out);
        else
            smooth_curve_const(n, anchor_, previous_, p, out);
        before_previous_ = previous_;
    }
    if (stage_ < INT32_MAX) ++stage_;
    previous_ = p;
    if (previous_.status > 1) previous_.status = 1;
    return 0;
}

// ---- nib ----

void track_besutifier::push_live_segment(PointList seg) {
    if (live_segments_.size() >= static_cast<size_t>(kLiveSegmentLimit)) {
        settled_segments_.push_back(std::move(live_segments_.front()));
        live_segments_.pop_front();
    }
    live_segments_.push_back(std::move(seg));
}

void track_besutifier::smooth_curve_end_nib(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                            const BeautPoint& e, PointList& s1, PointList& s2) {
    const float w = prm_.max_width;
    if (n < 2) {
        s1.push_back(a);
        s1.push_back(e);
        return;
    }
    float ax = p.x - a.x, ay = p.y - a.y;
    float bx = e.x - p.x, by = e.y - p.y;
    float la = beaut_distance(ax, ay), lb = beaut_distance(bx, by);
    bool corner = false;
    if (la > 0.0f && lb > 0.0f) {
        double c = static_cast<double>(ax * bx + ay * by) /
                   (static_cast<double>(la) * static_cast<double>(lb));
        c = std::max(-1.0, std::min(1.0, c));
        double angle = 180.0 - std::acos(c) * 180.0 / 3.1415926;
        corner = angle < 120.0;
    }
    float r = la / (la + lb), s = 1.0f - r;
    // With very unequal legs r rounds to 0 or 1; the corner curve is then
    // undefined and the plain curve is drawn instead.
    if (corner && r > 0.0f && s > 0.0f) {
        float kx = (p.x - s * s * a.x - r * r * e.x) / (2.0f * r * s);
        float ky = (p.y - s * s * a.y - r * r * e.y) / (2.0f * r * s);
        int32_t i = 0;
        for (; static_cast<float>(i) / static_cast<float>(n) < r; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            s1.push_back(beaut_point(w, bezier_at(a.x, kx, e.x, t), bezier_at(a.y, ky, e.y, t), 1));
        }
        BeautPoint mid = beaut_point(w, bezier_at(a.x, kx, e.x, r), bezier_at(a.y, ky, e.y, r), 1);
        s1.push_back(mid);
        s2.push_back(mid);
        for (; i < n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            if (t > r)
                s2.push_back(
                    beaut_point(w, bezier_at(a.x, kx, e.x, t), bezier_at(a.y, ky, e.y, t), 1));
        }
        s2.push_back(beaut_point(e.w, e.x, e.y, 0));
        return;
    }
    float kx = bezier_control(p.x, a.x, e.x), ky = bezier_control(p.y, a.y, e.y);
    for (int32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        s1.push_back(beaut_point(w, bezier_at(a.x, kx, e.x, t), bezier_at(a.y, ky, e.y, t), 1));
    }
    if (plain_end_ == 0) s1.push_back(s1.back());
    s1.push_back(beaut_point(e.w, e.x, e.y, 0));
}

void track_besutifier::beaut_third_end_founpen_nib(BeautPoint e) {
    e.w = prm_.min_width;
    plain_end_ = 1;
    float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
    float d2 = beaut_distance(e.x - previous_.x, e.y - previous_.y);
    int32_t n = steps_for(d1 + d2, kFountainStep);

    if (e.x == previous_.x && e.y == previous_.y) {
        e.speed = previous_.speed;
        float ratio = before_previous_.speed > 0.0f ? previous_.speed / before_previous_.speed
                                                    : kHookRatio + 1.0f;
        if (ratio > kHookRatio && previous_.speed > kHookSpeed) plain_end_ = 0;
    } else {
        float d = beaut_distance(e.x - previous_.x, e.y - previous_.y);
        int32_t dt = low_time_diff(e.time, before_previous_.time);
        if (dt > 0) {
            e.speed = d / static_cast<float>(dt);
            float ratio = before_previous_.speed > 0.0f ? e.speed / before_previous_.speed
                                                        : kHookRatio + 1.0f;
            if (ratio > kHookRatio && e.speed > kHookSpeed) plain_end_ = 0;
        } else {
            e.speed = kHookSpeed + 0.1f;
            plain_end_ = 0;
        }
    }

    PointList s1, s2;
    smooth_curve_end_nib(n, anchor_, previous_, e, s1, s2);
    if (!s1.empty()) {
        push_live_segment(std::move(s1));
        if (!s2.empty()) push_live_segment(std::move(s2));
        segment_pending_ = 1;
    }
    stage_ = 1;
}

int32_t track_besutifier::calcu_rst_founpen_nib(EngineInputPoint pt, PointList& out) {
    BeautPoint p =
        beaut_point(prm_.max_width, static_cast<float>(pt.x), static_cast<float>(pt.y), pt.status);
    p.time = pt.time;
    p.speed = 1.0f;

    if (pt.point_id < 1) {
        anchor_ = p;
        anchor_.w = prm_.fountain_start_width;
        stage_ = pt.status > 0 ? 2 : 1;
        out.push_back(anchor_);
        return 0;
    }
    if (pt.status < 1) {
        stroke_ended_ = 1;
        int32_t ret = 0;
        if (prm_.record_mode > 1 && (ret = record_point_roi(prm_.record_mode, history_)) != 0)
            elog_error(
                "track_besutifier::calcu_rst_founpen_nib | record_point_roi faild, ret = %d!", ret);
        if (ret == 0) {
            if (stage_ == 2) {
                end_at_second_point(p, out);
            } else {
                beaut_third_end_founpen_nib(p);
            }
        }
        history_.clear();
        stage_ = 1;
        return ret;
    }
    const BeautPoint& ref = stage_ == 2 ? anchor_ : previous_;
    if (within_min_move(p, ref)) {
        if (stage_ >= 3 && pt.status != 1)
            plain_end_ = 1;
        else if (pt.status == 1)
            return 0;
    }

    if (stage_ == 2) {
        p.speed = speed_from(p, anchor_);
        before_previous_ = anchor_;
    } else {
        p.speed = speed_from(p, previous_);
        float d1 = beaut_distance(anchor_.x - previous_.x, anchor_.y - previous_.y);
        float d2 = beaut_distance(previous_.x - p.x, previous_.y - p.y);
        int32_t n = steps_for(d1 + d2, kFountainStep);
        if (stage_ == 3) {
            smooth_curve_start(n, anchor_, previous_, p, out);
        } else {
            PointList seg;
            smooth_curve_const(n, anchor_, previous_, p, seg);
            if (!seg.empty()) {
                push_live_segment(std::move(seg));
                segment_pending_ = 1;
            }
        }
        before_previous_ = previous_;
    }
    if (stage_ < INT32_MAX) ++stage_;
    previous_ = p;
    if (previous_.status > 1) previous_.status = 1;
    return 0;
}

int32_t track_besutifier::process_founpen_nib_envelope(PointList& out) {
    const float w_max = prm_.max_width, w_min = prm_.min_width;
    int32_t ret = 0;
    while (!settled_segments_.empty()) {
        PointList run;
        run.reserve(settled_segments_.front().size());
        for (const BeautPoint& q : settled_segments_.front())
            run.push_back(beaut_point(w_max, q.x, q.y, q.status));
        settled_segments_.pop_front();
        if ((ret = caclu_founpen_envelope(std::move(run), out)) != 0) return ret;
    }
    if (segment_pending_) {
        size_t live_points = 0;
        for (const PointList& seg : live_segments_) live_points += seg.size();
        double big_n = static_cast<double>(live_points) -
                       static_cast<double>(live_segments_.size()) + 1.0;
        int64_t i0 = 0;
        for (const PointList& seg : live_segments_) {
            PointList run;
            run.reserve(seg.size());
            for (size_t j = 0; j < seg.size(); ++j) {
                float w = w_max;
                if (plain_end_ == 0 && big_n > 0.0) {
                    double k = static_cast<double>(i0 + static_cast<int64_t>(j));
                    w = w_max - static_cast<float>(static_cast<double>(w_max - w_min) *
                                                   std::pow(k, 2.0) / std::pow(big_n, 2.0));
                }
                if (w < w_min) w = w_min;
                run.push_back(beaut_point(w, seg[j].x, seg[j].y, seg[j].status));
            }
            if ((ret = caclu_founpen_envelope(std::move(run), out)) != 0) return ret;
            i0 += static_cast<int64_t>(seg.size()) - 1;
        }
    }
    if (stroke_ended_ || plain_end_) {
        live_segments_.clear();
        stroke_ended_ = 0;
        segment_pending_ = 0;
    }
    plain_end_ = 0;
    return 0;
}

}  // namespace inkengine
