#pragma once
// Small helpers shared by the beautifier's passes: the quadratic Bezier used
// for every curve piece, a point constructor and the minimum-move test.
#include <cmath>
#include <cstdint>

#include "inkengine/beaut_params.h"
#include "inkengine/beaut_types.h"

namespace inkengine {

// Control point K = P + 0.1 (C - A); the product is taken in double.
inline float bezier_control(float p, float a, float c) {
    return p + static_cast<float>(0.1 * static_cast<double>(c - a));
}

// Quadratic Bezier from A over K to C at parameter t.
inline float bezier_at(float a, float k, float c, float t) {
    float u = 1.0f - t;
    return u * u * a + 2.0f * t * u * k + t * t * c;
}

// B(0.5) = 0.25 A + 0.5 K + 0.25 C, in double, stored as float.
inline float bezier_midpoint(float a, float k, float c) {
    return static_cast<float>(0.25 * static_cast<double>(a) + 0.5 * static_cast<double>(k) +
                              0.25 * static_cast<double>(c));
}

// A working point with the given width (or nib scale), position and status;
// time, pressure and speed keep their defaults.
inline BeautPoint beaut_point(float w, float x, float y, int32_t status) {
    BeautPoint p;
    p.w = w;
    p.x = x;
    p.y = y;
    p.status = status;
    return p;
}

// True when b lies less than the minimum move from a on both axes.
inline bool within_min_move(const BeautPoint& a, const BeautPoint& b) {
    return std::fabs(a.x - b.x) < kMinMove && std::fabs(a.y - b.y) < kMinMove;
}

}  // namespace inkengine
