#include <cmath>

#include "inkengine/engine_log.h"
#include "inkengine/text_parse.h"
#include "inkengine/track_besutifier.h"

namespace inkengine {

namespace {

float diagonal_of(float width, float height) {
    return static_cast<float>(std::sqrt(static_cast<double>(width * width + height * height)));
}

// Scale in millimetres per pixel, or NaN when it is unusable.
float scale_of(float size_inches, float diagonal_pixels) {
    double s = static_cast<double>(size_inches) * 25.4 / static_cast<double>(diagonal_pixels);
    if (!std::isfinite(s) || s < kMinScale || s > kMaxScale) return NAN;
    return static_cast<float>(s);
}

void recompute_shares(BeautParams& p) {
    p.ks = p.speed_weight * (p.max_width - p.min_width);
    p.kp = (1.0f - p.speed_weight) * (p.max_width - p.min_width);
}

}  // namespace

BeautParams::BeautParams() {
    screen_diagonal = diagonal_of(4096.0f, 2160.0f);
    scale = static_cast<float>(static_cast<double>(screen_size) * 25.4 / screen_diagonal);
    max_width = scale * 20.0f;
    min_width = scale * 2.0f;
    ks = 0.7f * (max_width - min_width);
    kp = 0.3f * (max_width - min_width);
    fountain_start_width = static_cast<float>(static_cast<double>(max_width) * 0.8);
    end_width_cap = 0.8f * max_width;
}

int32_t track_besutifier::updata_param(const std::string& key, const std::string& value) {
    const char* v = value.c_str();
    int32_t ret = 0;
    if (key == "speed_weight") {
        float f = static_cast<float>(parse_double(v));
        if (!std::isfinite(f) || f > 1.0f || f < 0.0f) {
            ret = 1004;
        } else {
            prm_.speed_weight = f;
            recompute_shares(prm_);
        }
    } else if (key == "record_input") {
        int32_t n = parse_int32(v);
        if (static_cast<uint32_t>(n) > 3u)
            ret = 1004;
        else
            prm_.record_mode = n;
    } else if (key == "screen_resolution") {
        std::vector<std::string> parts = split_tokens(value, ':');
        float w = parts.size() >= 2 ? static_cast<float>(parse_double(parts[0].c_str())) : 0.0f;
        float h = parts.size() >= 2 ? static_cast<float>(parse_double(parts[1].c_str())) : 0.0f;
        float diag = diagonal_of(w, h);
        float s = scale_of(prm_.screen_size, diag);
        if (parts.size() < 2 || !(w >= 1.0f) || !(h >= 1.0f) || !std::isfinite(diag) ||
            std::isnan(s)) {
            ret = 1004;
        } else {
            prm_.screen_diagonal = diag;
            prm_.scale = s;
        }
    } else if (key == "screen_size") {
        float f = static_cast<float>(parse_double(v));
        float s = std::isfinite(f) ? scale_of(f, prm_.screen_diagonal) : NAN;
        if (!(f >= 1.0f) || std::isnan(s)) {
            ret = 1004;
        } else {
            prm_.screen_size = f;
            prm_.scale = s;
        }
    } else if (key == "stroke_max_width") {
        float f = static_cast<float>(parse_double(v));
        float w = prm_.scale * f;
        if (!(f > 0.0f) || !std::isfinite(w)) {
            ret = 1004;
        } else {
            prm_.max_width = w;
            recompute_shares(prm_);
            prm_.fountain_start_width = static_cast<float>(static_cast<double>(w) * 0.8);
            prm_.end_width_cap = prm_.brush_end_point_width * w;
        }
    } else if (key == "stroke_min_width") {
        float f = static_cast<float>(parse_double(v));
        float w = prm_.scale * f;
        if (!(f > 0.0f) || !std::isfinite(w)) {
            ret = 1004;
        } else {
            prm_.min_width = w;
            recompute_shares(prm_);
        }
    } else if (key == "brush_type") {
        int32_t n = parse_int32(v);
        if (n < 1 || n > 4)
            ret = 1004;
        else
            prm_.brush_type = n;
    } else if (key == "speed_model") {
        double d = parse_double(v);
        int32_t n = std::isfinite(d) ? saturate_to_int32(std::trunc(d)) : 0;
        static const float kModels[] = {0.3f, 0.4f, 0.63f, 0.8f, 1.3f};
        if (n < 1 || n > 5)
            ret = 1004;
        else
            prm_.speed_coef = kModels[n - 1];
    } else {
        ret = 1017;
    }
    if (ret != 0)
        elog_error("track_besutifier::updata_param | %s  failed , ret = %d", key.c_str(), ret);
    return ret;
}

}  // namespace inkengine
