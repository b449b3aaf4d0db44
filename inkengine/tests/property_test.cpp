// Properties over randomised strokes (fixed seeds): finite output for hostile
// input, widths within bounds, closed contours, one last-point mark per
// stroke, determinism, feeding granularity and independent instances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "inkengine/hwb_api.h"
#include "inkengine/tests/beaut_helpers.h"
#include "inkengine/tests/test_dir.h"

namespace inkengine {
namespace {

using Stroke = std::vector<EngineInputPoint>;

// A well-formed stroke: a first point, moves of status 1 or 2, an end point.
Stroke random_stroke(std::mt19937& rng, int64_t start_time) {
    std::uniform_int_distribution<int> len(1, 60), step(-40, 40), dt(0, 12), st2(0, 9);
    std::uniform_real_distribution<float> pr(0.0f, 1.0f);
    int n = len(rng);
    int x = 500 + step(rng) * 10, y = 500 + step(rng) * 10;
    int64_t t = start_time;
    Stroke s;
    for (int i = 0; i < n; ++i) {
        int status = i + 1 == n ? 0 : (st2(rng) == 0 ? 2 : 1);
        s.push_back(pt(x, y, i, status, t, pr(rng)));
        x += step(rng);
        y += step(rng);
        t += dt(rng);
    }
    return s;
}

// Hostile input: equal or backwards times, huge coordinates, missing first
// points, odd statuses and pressures.
Stroke hostile_stroke(std::mt19937& rng) {
    std::uniform_int_distribution<int> len(1, 12), kind(0, 9);
    std::uniform_int_distribution<int32_t> any32(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int64_t> any64(INT64_MIN, INT64_MAX);
    std::uniform_int_distribution<int> small(-3, 3);
    const float pressures[] = {0.0f, 1.0f, -5.0f, 1e30f, INFINITY, NAN};
    Stroke s;
    int n = len(rng);
    int32_t x = 0, y = 0;
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        switch (kind(rng)) {
        case 0: x = any32(rng); y = any32(rng); break;
        case 1: t = any64(rng); break;
        case 2: t = static_cast<int64_t>(static_cast<uint64_t>(t) - 50u); break;
        case 3: x = INT32_MAX; y = INT32_MIN; break;
        default:  // small steps, wrapping at the ends of the range
            x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(small(rng) * 7));
            y = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(small(rng) * 5));
            break;
        }
        int id = kind(rng) == 0 ? 0 : i + (kind(rng) < 3 ? 0 : 1);
        int status = small(rng);
        s.push_back(pt(x, y, id, status, t, pressures[kind(rng) % 6]));
    }
    return s;
}

const char* kBrushes[] = {"1", "2", "3", "4"};

TEST(Properties, HostileInputGivesFiniteOutput) {
    std::mt19937 rng(1234);
    for (const char* brush : kBrushes) {
        for (const char* scale : {"86", "1"}) {
            track_besutifier b;
            b.updata_param("brush_type", brush);
            b.updata_param("screen_size", scale);
            for (int k = 0; k < 10; ++k) {
                for (const auto& p : run(b, hostile_stroke(rng))) {
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.w))
                        << "brush " << brush;
                }
            }
        }
    }
}

TEST(Properties, WidthsWithinBoundsAndOneEndMarkPerStroke) {
    std::mt19937 rng(99);
    for (const char* brush : {"1", "3"}) {
        for (const char* weight : {"0.7", "1", "0"}) {
            track_besutifier b;
            unit_scale(b);
            b.updata_param("brush_type", brush);
            b.updata_param("speed_weight", weight);
            const float w_max = 10, w_min = 2, slack = 0.15f * (w_max - w_min);
            for (int k = 0; k < 80; ++k) {
                Stroke s = random_stroke(rng, k * 1000);
                int marks = 0;
                for (const auto& p : run(b, s)) {
                    if (brush[0] == '1') {
                        EXPECT_EQ(p.w, w_max);
                    } else {
                        EXPECT_GE(p.w, w_min - slack);
                        EXPECT_LE(p.w, w_max + slack);
                    }
                    marks += p.status < 1;
                }
                EXPECT_EQ(marks, 1) << "brush " << brush << " stroke " << k;
            }
        }
    }
}

TEST(Properties, ContoursAreClosed) {
    std::mt19937 rng(7);
    for (const char* brush : {"2", "4"}) {
        track_besutifier b;
        b.updata_param("brush_type", brush);
        for (int k = 0; k < 80; ++k) {
            Stroke s = random_stroke(rng, k * 1000);
            // One point per call, as the board feeds them.
            for (const EngineInputPoint& p : s) {
                auto out = run(b, {p});
                if (out.empty()) continue;
                EXPECT_EQ(out.back().status, 0);
                size_t len = 0;
                for (const auto& v : out) {
                    ++len;
                    if (v.status == 0) {
                        EXPECT_GE(len, 2u);
                        len = 0;
                    }
                }
            }
        }
    }
}

std::vector<OutPoint> feed_stroke(track_besutifier& b, const Stroke& s, bool per_point) {
    std::vector<OutPoint> all;
    if (per_point) {
        for (const EngineInputPoint& p : s) {
            auto o = run(b, {p});
            all.insert(all.end(), o.begin(), o.end());
        }
    } else {
        all = run(b, s);
    }
    return all;
}

bool same(const std::vector<OutPoint>& a, const std::vector<OutPoint>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].status != b[i].status ||
            (a[i].w != b[i].w && !(std::isnan(a[i].w) && std::isnan(b[i].w))))
            return false;
    return true;
}

TEST(Properties, DeterministicAndIndependentOfCallGranularity) {
    std::mt19937 rng(4242);
    for (const char* brush : kBrushes) {
        for (int k = 0; k < 40; ++k) {
            Stroke s = random_stroke(rng, 5000);
            track_besutifier a, b, c;
            for (track_besutifier* x : {&a, &b, &c}) x->updata_param("brush_type", brush);
            auto first = feed_stroke(a, s, false);
            EXPECT_TRUE(same(first, feed_stroke(b, s, false))) << "brush " << brush;
            // The nib redraws its live segments at every call, so only the
            // other kinds give the same output point by point.
            if (brush[0] != '4') {
                EXPECT_TRUE(same(first, feed_stroke(c, s, true))) << brush;
            }
        }
    }
}

TEST(Properties, InstancesDoNotAffectEachOther) {
    TestDir dir;
    std::string params = "log_on=0,log_file=" + dir.file("x.log");
    ASSERT_EQ(iHWBInitialize(params.c_str(), 0), HWB_OK);
    auto call = [](HWBInst h, const EngineInputPoint& p, int type) {
        const std::string cols[6] = {std::to_string(p.x),      std::to_string(p.y),
                                     std::to_string(p.point_id), std::to_string(p.status),
                                     std::to_string(p.time),   std::to_string(p.pressure)};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(iHWBInput(h, 0, c, cols[c].c_str(), 1, ""), 0);
        void* d = nullptr;
        int n = 0;
        void* r = nullptr;
        EXPECT_EQ(iHWBGetResult(h, type, &d, &n, &r), 0);
        std::vector<float> f;
        if (d && r == nullptr) f.assign(static_cast<float*>(d), static_cast<float*>(d) + n);
        return f;
    };
    std::mt19937 rng(77);
    Stroke s1 = random_stroke(rng, 0), s2 = random_stroke(rng, 0);
    HWBInst a, b, alone;
    ASSERT_EQ(iHWBCreateInst(&a, 0), 0);
    ASSERT_EQ(iHWBCreateInst(&b, 0), 0);
    ASSERT_EQ(iHWBCreateInst(&alone, 0), 0);
    ASSERT_EQ(iHWBSetParam(a, "brush_type", "3"), 0);
    ASSERT_EQ(iHWBSetParam(alone, "brush_type", "3"), 0);
    ASSERT_EQ(iHWBSetParam(b, "brush_type", "2"), 0);
    ASSERT_EQ(iHWBSetParam(b, "stroke_max_width", "40"), 0);
    std::vector<float> mixed, lone;
    for (size_t i = 0; i < std::max(s1.size(), s2.size()); ++i) {
        if (i < s2.size()) call(b, s2[i], HWB_RESULT_ENVELOPE_ARRAY);
        if (i < s1.size()) {
            auto f = call(a, s1[i], HWB_RESULT_POINT_ARRAY);
            mixed.insert(mixed.end(), f.begin(), f.end());
        }
    }
    for (const EngineInputPoint& p : s1) {
        auto f = call(alone, p, HWB_RESULT_POINT_ARRAY);
        lone.insert(lone.end(), f.begin(), f.end());
    }
    EXPECT_FALSE(lone.empty());
    EXPECT_EQ(mixed, lone);
    iHWBUninitialize();
}

}  // namespace
}  // namespace inkengine
