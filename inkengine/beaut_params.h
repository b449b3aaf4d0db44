#pragma once
// Tuning of one beautifier: brush kind, widths, unit conversion, speed model,
// fixed constants and the five values copied from the configuration file.
#include <cstdint>

namespace inkengine {

struct BeautParams {
    // Set by parameters.
    int32_t brush_type = 3;
    int32_t record_mode = 0;
    float screen_size = 86.0f;     // inches
    float screen_diagonal = 0.0f;  // pixels
    float scale = 0.0f;            // millimetres per pixel
    float max_width = 0.0f;        // millimetres
    float min_width = 0.0f;
    float speed_weight = 0.7f;
    float ks = 0.0f;  // speed share
    float kp = 0.0f;  // pressure share
    float speed_coef = 0.63f;
    float fountain_start_width = 0.0f;
    float end_width_cap = 0.0f;

    // Copied from the configuration record.
    float brush_nature_accel = 0.3f;
    float brush_nature_speed = 0.5f;
    float brush_end_point_width = 0.8f;
    float brush_param_width_limit = 0.5f;
    float brush_param_end_width_limit = 0.3f;

    BeautParams();
};

// Fixed values.
constexpr float kSpeedExponent = 0.6f;
constexpr float kWidthExponent = 0.6f;
constexpr float kPressureExponent = 8.0f;
constexpr int32_t kSpeedCap = 8;
constexpr float kHookSpeed = 0.03f;
constexpr float kHookRatio = 0.1f;
constexpr int32_t kNibAngle = 135;
constexpr int32_t kLiveSegmentLimit = 3;
constexpr float kHookExtension = 1.0f;
constexpr float kHookLength = 2.0f;
constexpr float kShortTail = 0.2f;
constexpr float kTipLength = 1.0f;
constexpr bool kSecondPointClamp = true;
constexpr float kCurveStep = 2.0f;
constexpr float kFountainStep = 2.0f;
constexpr float kMinMove = 1.0f;

// Accepted range of the scale (millimetres per pixel). Outside it the
// pixel <-> millimetre conversion of 32-bit coordinates loses all meaning
// (everything truncates to one millimetre, or coordinates overflow).
constexpr double kMinScale = 1.0 / 1024.0;
constexpr double kMaxScale = 1024.0;

}  // namespace inkengine
