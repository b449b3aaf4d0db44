#pragma once
// Point records of the beautifier: the engine's input point and the working
// and output point.
#include <cstdint>

namespace inkengine {

struct EngineInputPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t point_id = 0;  // below 1: first point of a stroke
    int32_t status = 0;    // below 1: last point; 2 or more: curve drawn to the point itself
    int64_t time = 0;
    float pressure = 0.0f;
};

struct BeautPoint {
    float w = 0.0f;  // pencil/brush: stroke width; fountain pen/nib: nib scale
    float x = 0.0f;
    float y = 0.0f;
    int32_t status = 0;  // 1 ordinary point, 0 last point of a stroke or contour
    int64_t time = 0;
    float pressure = 0.0f;
    float speed = 1.0f;
};

}  // namespace inkengine
