#include <cmath>

#include "inkengine/engine_log.h"
#include "inkengine/text_parse.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

namespace {
// A curve never gets more pieces than this: far beyond any screen (tens of
// metres at the curve step), it keeps a hostile coordinate jump from
// producing billions of points.
constexpr int32_t kMaxCurveSteps = 8192;
}  // namespace

float beaut_distance(float dx, float dy) {
    float sq = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<double>(sq)));
}

track_besutifier::track_besutifier() = default;

void track_besutifier::set_config_values(float nature_accel, float nature_speed,
                                         float end_point_width, float width_limit,
                                         float end_width_limit) {
    prm_.brush_nature_accel = nature_accel;
    prm_.brush_nature_speed = nature_speed;
    prm_.brush_end_point_width = end_point_width;
    prm_.brush_param_width_limit = width_limit;
    prm_.brush_param_end_width_limit = end_width_limit;
}

int32_t track_besutifier::steps_for(float length, float step) const {
    float r = step > 0.0f ? std::roundf(length / step) : std::roundf(length);
    if (!(r < static_cast<float>(kMaxCurveSteps))) return std::isnan(r) ? 0 : kMaxCurveSteps;
    if (r < 0.0f) return 0;
    return static_cast<int32_t>(r);
}

void track_besutifier::reset() {
    json_.clear();
    floats_.clear();
    sp_x_.clear();
    sp_y_.clear();
    sp_w_.clear();
    sp_status_.clear();
    se_x_.clear();
    se_y_.clear();
    se_status_.clear();
    point_struct_ = HWBPointStruct{};
    envelope_struct_ = HWBEnvelopeStruct{};
}

int32_t track_besutifier::process(int32_t result_type, std::vector<EngineInputPoint>& points,
                                  void** data_out, int32_t* count_out, void** reserved_out) {
    for (EngineInputPoint& p : points) {
        // Saturating: a coordinate beyond the 32-bit millimetre range sticks
        // to its end instead of overflowing.
        p.x = saturate_to_int32(std::trunc(static_cast<float>(p.x) * prm_.scale));
        p.y = saturate_to_int32(std::trunc(static_cast<float>(p.y) * prm_.scale));
    }

    // The array of one answer keeps its room for the next: a nib's answer draws
    // its newest pieces again and runs to thousands of points, room the
    // allocator would hand back and fault in anew at every point.
    PointList& out = out_;
    out.clear();
    int32_t ret = 0;
    switch (prm_.brush_type) {
    case 3:
        if (prm_.record_mode == 1 && (ret = record_point_roi(1, points)) != 0) {
            elog_error("track_besutifier::process | record_point_roi faild, ret = %d!", ret);
            return ret;
        }
        for (const EngineInputPoint& p : points) {
            history_.push_back(p);
            if ((ret = calcu_rst_brush(p, out)) != 0) {
                elog_error("track_besutifier::process | calcu_rst_brush faild, ret = %d!", ret);
                return ret;
            }
        }
        break;
    case 1:
        for (const EngineInputPoint& p : points) {
            if ((ret = calcu_rst_pencil(p, out)) != 0) {
                elog_error("track_besutifier::process | calcu_rst_pencil faild, ret = %d!", ret);
                return ret;
            }
        }
        break;
    case 2:
        if (prm_.record_mode == 1 && (ret = record_point_roi(1, points)) != 0) {
            elog_error("track_besutifier::process | record_point_roi faild, ret = %d!", ret);
            return ret;
        }
        for (const EngineInputPoint& p : points) {
            history_.push_back(p);
            PointList run;
            if ((ret = calcu_rst_founpen(p, run)) != 0) {
                elog_error("track_besutifier::process | calcu_rst_founpen faild, ret = %d!", ret);
                return ret;
            }
            if (!run.empty() && (ret = caclu_founpen_envelope(run, out)) != 0) {
                elog_error("track_besutifier::process | caclu_founpen_envelope faild, ret = %d!",
                           ret);
                return ret;
            }
        }
        break;
    case 4:
        if (prm_.record_mode == 1 && (ret = record_point_roi(1, points)) != 0) {
            elog_error("track_besutifier::process | record_point_roi faild, ret = %d!", ret);
            return ret;
        }
        segment_pending_ = 0;
        for (const EngineInputPoint& p : points) {
            history_.push_back(p);
            PointList run;
            if ((ret = calcu_rst_founpen_nib(p, run)) != 0) {
                elog_error("track_besutifier::process | calcu_rst_founpen_nib faild, ret = %d!",
                           ret);
                return ret;
            }
            if (p.status < 1 && (ret = process_founpen_nib_envelope(out)) != 0) {
                elog_error(
                    "track_besutifier::process | process_founpen_nib_envelope faild, ret = %d!",
                    ret);
                return ret;
            }
            if (!run.empty() && (ret = caclu_founpen_envelope(run, out)) != 0) {
                elog_error("track_besutifier::process | caclu_founpen_envelope faild, ret = %d!",
                           ret);
                return ret;
            }
        }
        if ((ret = process_founpen_nib_envelope(out)) != 0) {
            elog_error("track_besutifier::process | process_founpen_nib_envelope faild, ret = %d!",
                       ret);
            return ret;
        }
        break;
    default:
        break;
    }

    if (out.empty()) return 0;
    ret = build_result(result_type, out, data_out, count_out);
    if (ret == 0 && reserved_out) *reserved_out = nullptr;
    return ret;
}

}  // namespace inkengine
