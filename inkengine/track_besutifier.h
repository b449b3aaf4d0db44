#pragma once
// The stroke beautifier of one engine instance: keeps the state of the stroke
// under way and turns each call's points into output points with widths
// (pencil, brush) or closed outline contours (fountain pen, nib).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "inkengine/beaut_params.h"
#include "inkengine/beaut_types.h"
#include "inkengine/hwb_api.h"

namespace inkengine {

using PointList = std::vector<BeautPoint>;

class track_besutifier {
public:
    track_besutifier();

    // Runs the points (scaled in place to millimetres) through the pass of
    // the current brush kind; when output was produced, builds the result
    // form `result_type` and stores its address and count in the outputs and
    // nullptr in *reserved_out. Returns 0, 1020 or a failing step's code.
    int32_t process(int32_t result_type, std::vector<EngineInputPoint>& points, void** data_out,
                    int32_t* count_out, void** reserved_out);
    // Empties the result holders of the previous call (not the stroke state).
    void reset();
    // Changes one parameter: 0, 1004 for a refused value, 1017 for an unknown key.
    int32_t updata_param(const std::string& key, const std::string& value);
    // The five tuning values of the configuration record.
    void set_config_values(float nature_accel, float nature_speed, float end_point_width,
                           float width_limit, float end_width_limit);

    const BeautParams& params() const { return prm_; }
    int32_t stage() const { return stage_; }

private:
    friend struct BeautifierProbe;  // tests reach the passes and builders

    // Per-point passes.
    int32_t calcu_rst_pencil(EngineInputPoint pt, PointList& out);
    int32_t calcu_rst_brush(EngineInputPoint pt, PointList& out);
    int32_t calcu_rst_founpen(EngineInputPoint pt, PointList& out);
    int32_t calcu_rst_founpen_nib(EngineInputPoint pt, PointList& out);
    int32_t caclu_founpen_envelope(PointList run, PointList& out);
    int32_t process_founpen_nib_envelope(PointList& out);
    int32_t record_point_roi(int32_t mode, const std::vector<EngineInputPoint>& points);

    // Pass steps.
    void beaut_third_end_brush(BeautPoint e, PointList& out);
    void beaut_third_end_founpen(BeautPoint e, PointList& out);
    void beaut_third_end_founpen_nib(BeautPoint e);
    float calc_point_width(BeautPoint& prev, BeautPoint& cur);
    float speed_from(const BeautPoint& p, const BeautPoint& ref) const;

    // Curve builders.
    int32_t steps_for(float length, float step) const;
    void interpolate_segment(const BeautPoint& a, const BeautPoint& b, PointList& out);
    // End of a stroke whose last point is its second: the first point again
    // when they coincide, otherwise a straight segment to it.
    void end_at_second_point(const BeautPoint& p, PointList& out);
    void smooth_curve_const(int32_t n, const BeautPoint& a, const BeautPoint& p,
                            const BeautPoint& c, PointList& out);
    void smooth_curve_brush(int32_t n, const BeautPoint& a, const BeautPoint& p,
                            const BeautPoint& c, PointList& out);
    void smooth_curve_start(int32_t n, const BeautPoint& a, const BeautPoint& p,
                            const BeautPoint& c, PointList& out);
    void smooth_curve_end_const(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                const BeautPoint& e, PointList& out);
    void smooth_curve_end_brush(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                const BeautPoint& e, PointList& out);
    void smooth_curve_end_founpen(int32_t n, const BeautPoint& a, const BeautPoint& p,
                                  const BeautPoint& e, PointList& out);
    void smooth_curve_end_nib(int32_t n, const BeautPoint& a, const BeautPoint& p,
                              const BeautPoint& e, PointList& s1, PointList& s2);
    void push_live_segment(PointList seg);

    // Result builders.
    int32_t build_result(int32_t result_type, const PointList& out, void** data_out,
                         int32_t* count_out);
    void get_result_json(const PointList& out);
    void get_result_array_point(const PointList& out);
    void get_result_array_envelope(const PointList& out);
    void get_result_struct_point(const PointList& out);
    void get_result_struct_envelope(const PointList& out);

    BeautParams prm_;

    int32_t stage_ = 1;
    BeautPoint anchor_;
    BeautPoint previous_;
    BeautPoint before_previous_;
    uint8_t plain_end_ = 0;
    int32_t draw_tail_ = 0;
    int32_t stroke_ended_ = 0;
    int32_t segment_pending_ = 0;
    std::vector<EngineInputPoint> history_;
    std::deque<PointList> live_segments_;
    std::deque<PointList> settled_segments_;

    PointList out_;  // the answer under way (its room kept between answers)

    // Result holders, valid until the next reset().
    std::string json_;
    std::vector<float> floats_;
    std::vector<float> sp_x_, sp_y_, sp_w_;
    std::vector<int32_t> sp_status_;
    std::vector<float> se_x_, se_y_;
    std::vector<int32_t> se_status_;
    HWBPointStruct point_struct_{};
    HWBEnvelopeStruct envelope_struct_{};
};

// Euclidean distance in single precision with a double-precision root.
float beaut_distance(float dx, float dy);

// Difference of the low 32 bits of two times, as a signed 32-bit value.
inline int32_t low_time_diff(int64_t later, int64_t earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

}  // namespace inkengine
