#pragma once
// Helpers shared by the beautifier tests: unit-scale set-up, point builders
// and a runner that returns one call's output in pixels.
#include <cstring>
#include <vector>

#include "inkengine/track_besutifier.h"

namespace inkengine {

// Reaches the passes and builders of a beautifier.
struct BeautifierProbe {
    static int32_t founpen(track_besutifier& b, EngineInputPoint p, PointList& t) {
        return b.calcu_rst_founpen(p, t);
    }
    static int32_t envelope(track_besutifier& b, const PointList& run, PointList& out) {
        return b.caclu_founpen_envelope(run, out);
    }
};

struct OutPoint {
    float x, y, w;
    int status;
};

inline EngineInputPoint pt(int32_t x, int32_t y, int32_t id, int32_t status, int64_t time = 0,
                           float pressure = 0.0f) {
    EngineInputPoint p;
    p.x = x;
    p.y = y;
    p.point_id = id;
    p.status = status;
    p.time = time;
    p.pressure = pressure;
    return p;
}

inline BeautPoint bp(float x, float y, float w) {
    BeautPoint p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.status = 1;
    return p;
}

// Scale 1.0 (millimetres equal pixels), then the widths in pixels.
inline void unit_scale(track_besutifier& b, const char* max_w = "10", const char* min_w = "2") {
    b.updata_param("screen_size", "25");
    b.updata_param("screen_resolution", "381:508");
    b.updata_param("stroke_max_width", max_w);
    b.updata_param("stroke_min_width", min_w);
}

// One call of process; pencil/brush points come back as (x, y, w, status),
// contour vertices as (x, y, -, status).
inline std::vector<OutPoint> run(track_besutifier& b, std::vector<EngineInputPoint> pts) {
    const bool contour = b.params().brush_type == 2 || b.params().brush_type == 4;
    void* data = nullptr;
    int32_t count = 0;
    void* reserved = nullptr;
    b.reset();
    int32_t ret = b.process(contour ? 2 : 1, pts, &data, &count, &reserved);
    std::vector<OutPoint> out;
    if (ret != 0 || !data) return out;
    const float* f = static_cast<const float*>(data);
    const int step = contour ? 3 : 4;
    for (int i = 0; i + step <= count; i += step) {
        if (contour)
            out.push_back({f[i], f[i + 1], 0.0f, static_cast<int>(f[i + 2])});
        else
            out.push_back({f[i], f[i + 1], f[i + 2], static_cast<int>(f[i + 3])});
    }
    return out;
}

}  // namespace inkengine
