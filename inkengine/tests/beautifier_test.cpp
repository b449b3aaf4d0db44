// Exact numeric cases of the beautifier, mostly at unit scale (1 mm per pixel).
#include <gtest/gtest.h>

#include <cmath>

#include "inkengine/tests/beaut_helpers.h"

namespace inkengine {
namespace {

TEST(BeautParams, DefaultScaleAndWidths) {
    track_besutifier b;
    EXPECT_NEAR(b.params().screen_diagonal, 4630.64f, 0.01f);
    EXPECT_NEAR(b.params().scale, 0.471728f, 1e-6f);
    EXPECT_NEAR(b.params().max_width, 20 * 0.471728f, 1e-5f);
    EXPECT_NEAR(b.params().min_width, 2 * 0.471728f, 1e-5f);
    EXPECT_NEAR(b.params().fountain_start_width, 0.8f * b.params().max_width, 1e-5f);
    // Pixels 0 to 2 all truncate to millimetre 0; pixel 3 to millimetre 1.
    b.updata_param("brush_type", "1");
    auto out = run(b, {pt(2, 3, 0, 1)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_NEAR(out[0].y, 1.0f / 0.471728f, 1e-5f);
}

TEST(BeautParams, UnitScaleConfiguration) {
    track_besutifier b;
    unit_scale(b);
    EXPECT_EQ(b.params().scale, 1.0f);
    EXPECT_EQ(b.params().max_width, 10.0f);
    EXPECT_EQ(b.params().min_width, 2.0f);
}

TEST(BeautParams, ValidationTable) {
    struct Case {
        const char* key;
        const char* value;
        int32_t code;
    } cases[] = {
        {"speed_weight", "1", 0},          {"speed_weight", "1.5", 1004},
        {"speed_weight", "-0.1", 1004},    {"speed_weight", "abc", 0},
        {"speed_weight", "nan", 1004},     {"speed_weight", "inf", 1004},
        {"record_input", "-1", 1004},      {"record_input", "3", 0},
        {"record_input", "4", 1004},       {"screen_resolution", "1920:1080", 0},
        {"screen_resolution", "1920", 1004}, {"screen_resolution", "0:1080", 1004},
        {"screen_resolution", "1920x1080", 1004}, {"screen_resolution", "nan:1080", 1004},
        {"screen_resolution", "1e30:1e30", 1004}, {"screen_size", "0.5", 1004},
        {"screen_size", "inf", 1004},      {"screen_size", "1e30", 1004},
        {"stroke_max_width", "0", 1004},   {"stroke_max_width", "nan", 1004},
        {"stroke_max_width", "1e39", 1004}, {"stroke_min_width", "-1", 1004},
        {"brush_type", "0", 1004},         {"brush_type", "5", 1004},
        {"brush_type", "4", 0},            {"speed_model", "3.9", 0},
        {"speed_model", "6", 1004},        {"speed_model", "0", 1004},
        {"speed_model", "nan", 1004},      {"brush_first_point", "0", 1017},
        {"Brush_Type", "1", 1017},
    };
    for (const Case& c : cases) {
        track_besutifier b;
        EXPECT_EQ(b.updata_param(c.key, c.value), c.code) << c.key << "=" << c.value;
    }
}

TEST(BeautParams, DerivedValues) {
    track_besutifier b;
    ASSERT_EQ(b.updata_param("screen_resolution", "1920:1080"), 0);
    EXPECT_NEAR(b.params().screen_diagonal, 2202.91f, 0.01f);
    EXPECT_NEAR(b.params().scale, 0.99160f, 1e-5f);

    track_besutifier c;
    ASSERT_EQ(c.updata_param("speed_weight", "1"), 0);
    EXPECT_FLOAT_EQ(c.params().ks, c.params().max_width - c.params().min_width);
    EXPECT_EQ(c.params().kp, 0.0f);
    ASSERT_EQ(c.updata_param("speed_model", "3.9"), 0);
    EXPECT_FLOAT_EQ(c.params().speed_coef, 0.63f);

    // Widths convert with the scale in force when they are set.
    track_besutifier d, e;
    d.updata_param("stroke_max_width", "20");
    e.updata_param("screen_size", "43");
    e.updata_param("stroke_max_width", "20");
    EXPECT_FLOAT_EQ(e.params().max_width * 2, d.params().max_width);
    // A refused value changes nothing.
    float before = d.params().scale;
    EXPECT_EQ(d.updata_param("screen_size", "0"), 1004);
    EXPECT_EQ(d.params().scale, before);
}

TEST(Pencil, FirstAndEndOneUnitApart) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "1");
    auto out = run(b, {pt(0, 0, 0, 1), pt(1, 0, 1, 0)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_EQ(out[1].x, 0.0f);
    EXPECT_EQ(out[2].x, 1.0f);
    EXPECT_EQ(out[2].status, 0);
    for (const auto& p : out) EXPECT_EQ(p.w, 10.0f);
}

TEST(Pencil, HalfCurveEndsAtMidpoint) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "1");
    EXPECT_EQ(run(b, {pt(0, 0, 0, 1)}).size(), 1u);
    EXPECT_TRUE(run(b, {pt(10, 0, 1, 1)}).empty());
    auto out = run(b, {pt(20, 0, 2, 1)});
    // t = 0, 0.1, .., 0.4 on the curve with K = (12, 0), then the anchor B(0.5).
    ASSERT_EQ(out.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        float t = i / 10.0f;
        EXPECT_NEAR(out[i].x, 2 * t * (1 - t) * 12 + t * t * 20, 1e-5f) << i;
        EXPECT_EQ(out[i].status, 1);
    }
    EXPECT_EQ(out[5].x, 11.0f);
    EXPECT_EQ(out[5].y, 0.0f);
}

TEST(Pencil, StatusTwoClosesCurveAtThePoint) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "1");
    run(b, {pt(0, 0, 0, 1), pt(10, 0, 1, 1)});
    auto out = run(b, {pt(20, 0, 2, 2)});
    ASSERT_EQ(out.size(), 11u);  // n = 10 curve points and the point itself
    EXPECT_EQ(out.back().x, 20.0f);
    // The next curve starts at the point.
    auto next = run(b, {pt(30, 0, 3, 1)});
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].x, 20.0f);
}

TEST(Pencil, ShortThirdEndAndDot) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "1");
    // Third end with n = roundf(0.5) = 1: anchor, previous, end unchanged.
    auto out = run(b, {pt(0, 0, 0, 1), pt(1, 0, 1, 1), pt(1, 0, 2, 0)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].x, 0.0f);
    EXPECT_EQ(out[2].x, 1.0f);
    EXPECT_EQ(out[3].x, 1.0f);
    EXPECT_EQ(out[3].status, 0);
    // A dot: the first point twice, the second time as the last point.
    out = run(b, {pt(5, 5, 0, 1), pt(5, 5, 1, 0)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].status, 0);
    EXPECT_EQ(out[1].x, 5.0f);
}

TEST(Pencil, CloseMovePointDroppedUnlessStatusTwo) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "1");
    run(b, {pt(0, 0, 0, 1)});
    EXPECT_TRUE(run(b, {pt(0, 0, 1, 1)}).empty());
    EXPECT_EQ(b.stage(), 2);
    run(b, {pt(0, 0, 1, 2)});
    EXPECT_EQ(b.stage(), 3);
}

TEST(Brush, FirstPointAndDotWidths) {
    struct Case {
        const char* speed_weight;
        float pressure;
        float first_w;
    } cases[] = {
        {"0.7", 0.0f, 2.0f},  // W - Kp - Ks = min
        {"1", 0.0f, 2.0f},
        // Tp = W / (1 * W^0.6 + 1) * 0.3 below Kp = 2.4.
        {"0.7", 1.0f, 10.0f - 10.0f / (std::pow(10.0f, 0.6f) + 1.0f) * 0.3f - 5.6f},
    };
    for (const Case& c : cases) {
        track_besutifier b;
        unit_scale(b);
        b.updata_param("speed_weight", c.speed_weight);
        auto out = run(b, {pt(3, 4, 0, 1, 0, c.pressure), pt(3, 4, 1, 0, 5, c.pressure)});
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NEAR(out[0].w, c.first_w, 1e-4f) << c.speed_weight << " " << c.pressure;
        EXPECT_EQ(out[1].w, 8.0f);  // dot: W - min
        EXPECT_EQ(out[1].status, 0);
    }
}

TEST(Brush, EqualTimesKeepTheSpeedBefore) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("speed_weight", "1");
    // dt = 0: the speed stays 1.0, so w = W - Ks * A = 10 - 8 * 0.63.
    run(b, {pt(0, 0, 0, 1), pt(10, 0, 1, 1)});
    auto out = run(b, {pt(20, 0, 2, 1)});
    ASSERT_FALSE(out.empty());
    for (const auto& p : out) EXPECT_NEAR(p.w, 10.0f - 8.0f * 0.63f, 1e-4f);
}

TEST(Brush, QuickEndMakesNarrowerTipThanSlowEnd) {
    auto end_width = [](int64_t last_dt) {
        track_besutifier b;
        unit_scale(b);
        run(b, {pt(0, 0, 0, 1, 0), pt(10, 0, 1, 1, 100), pt(20, 0, 2, 1, 200)});
        auto out = run(b, {pt(30, 0, 3, 0, 200 + last_dt)});
        return out.empty() ? -1.0f : out.back().w;
    };
    float quick = end_width(10), slow = end_width(100);
    EXPECT_GT(slow, quick);
    EXPECT_GE(quick, 2.0f);
}

TEST(Brush, CloseMovePointDroppedWhateverItsStatus) {
    track_besutifier b;
    unit_scale(b);
    run(b, {pt(0, 0, 0, 1)});
    EXPECT_TRUE(run(b, {pt(0, 0, 1, 2)}).empty());
    EXPECT_EQ(b.stage(), 2);
}

TEST(FountainPen, StartCurveWidensAlongSquareRoot) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "2");
    const float w = 10.0f, w0 = 8.0f;
    PointList t;
    BeautifierProbe::founpen(b, pt(0, 0, 0, 1), t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FLOAT_EQ(t[0].w, w0);
    t.clear();
    BeautifierProbe::founpen(b, pt(10, 0, 1, 1), t);
    EXPECT_TRUE(t.empty());
    BeautifierProbe::founpen(b, pt(20, 0, 2, 1), t);
    ASSERT_EQ(t.size(), 6u);  // n = 10: t = 0 .. 0.4 and the anchor
    for (int i = 0; i < 5; ++i) {
        float tt = i / 10.0f;
        EXPECT_NEAR(t[i].w, w0 + std::sqrt(tt / 0.5f) * (w - w0), 1e-5f) << i;
        EXPECT_NEAR(t[i].x, 2 * tt * (1 - tt) * 12 + tt * tt * 20, 1e-5f) << i;
    }
    EXPECT_EQ(t[5].x, 11.0f);
    EXPECT_EQ(t[5].w, w);
}

TEST(FountainPen, SlowEndDrawsTailOnlyAfterAnEarlierHook) {
    // Kept as it is: without a hook the end reuses the tail decision of the
    // instance's previous stroke end.
    auto slow_stroke = [](track_besutifier& b) {
        run(b, {pt(0, 100, 0, 1, 100), pt(20, 100, 1, 1, 200), pt(40, 100, 2, 1, 300),
                pt(60, 100, 3, 1, 400)});
        return run(b, {pt(70, 100, 4, 0, 100000)});
    };
    track_besutifier fresh, after_hook;
    for (track_besutifier* b : {&fresh, &after_hook}) {
        unit_scale(*b);
        b->updata_param("brush_type", "2");
    }
    EXPECT_TRUE(slow_stroke(fresh).empty());
    // A quick end: speed 20 per time unit makes a hook.
    run(after_hook, {pt(0, 0, 0, 1, 0), pt(20, 0, 1, 1, 10), pt(40, 0, 2, 1, 20),
                     pt(60, 0, 3, 1, 30)});
    EXPECT_FALSE(run(after_hook, {pt(80, 0, 4, 0, 31)}).empty());
    EXPECT_FALSE(slow_stroke(after_hook).empty());
}

// True when (x, y) lies on the nib ellipse of scale w centred at (cx, cy).
bool on_nib(float x, float y, float cx, float cy, float w, float tol = 1e-3f) {
    const double th = 135 * 3.1415926 / 180;
    double dx = x - cx, dy = y - cy;
    double u = dx * std::cos(th) - dy * std::sin(th);
    double v = dx * std::sin(th) + dy * std::cos(th);
    return std::fabs((u / w) * (u / w) + (v / (0.6 * w)) * (v / (0.6 * w)) - 1.0) < tol;
}

TEST(FountainPenOutline, SinglePointIsTheNibEllipse) {
    track_besutifier b;
    PointList out;
    BeautifierProbe::envelope(b, {bp(7, 9, 5)}, out);
    ASSERT_EQ(out.size(), 32u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_TRUE(on_nib(out[i].x, out[i].y, 7, 9, 5)) << i;
        EXPECT_EQ(out[i].status, i + 1 == out.size() ? 0 : 1);
    }
    // A nib of scale 20 or more uses ceil(w / 5) * 8 vertices.
    out.clear();
    BeautifierProbe::envelope(b, {bp(0, 0, 21)}, out);
    EXPECT_EQ(out.size(), 40u);
}

TEST(FountainPenOutline, RailsOnlyAboveTheThreshold) {
    track_besutifier b;  // default W of about 9.43
    const float r = 30.0f;
    auto quarter = [r](int n) {
        PointList run;
        for (int i = 0; i < n; ++i) {
            double a = (3.1415926 / 2) * i / (n - 1);
            run.push_back(bp(static_cast<float>(r * std::cos(a)),
                             static_cast<float>(r * std::sin(a)), 5));
        }
        return run;
    };
    for (int n : {5, 7}) {
        PointList run = quarter(n), out;
        BeautifierProbe::envelope(b, run, out);
        int on_ends = 0, on_inner = 0;
        for (const BeautPoint& v : out) {
            if (on_nib(v.x, v.y, run.front().x, run.front().y, 5) ||
                on_nib(v.x, v.y, run.back().x, run.back().y, 5)) {
                ++on_ends;
                continue;
            }
            for (size_t i = 1; i + 1 < run.size(); ++i)
                if (on_nib(v.x, v.y, run[i].x, run[i].y, 5)) {
                    ++on_inner;
                    break;
                }
        }
        EXPECT_EQ(on_ends + on_inner, static_cast<int>(out.size())) << n;
        // Without rails only the end nibs; with rails two points per inner nib.
        EXPECT_EQ(on_inner, n == 5 ? 0 : 2 * (n - 2)) << n;
        EXPECT_EQ(out.back().status, 0);
    }
}

TEST(FountainPenOutline, NoRailsWhenOneEndIsInsideTheOther) {
    // The run doubles back and ends inside its first nib: the hull holds no
    // vertex of the last nib, so there is no long side to bend.
    track_besutifier b;
    b.updata_param("screen_size", "25");
    b.updata_param("screen_resolution", "381:508");
    b.updata_param("stroke_max_width", "3");
    PointList run = {bp(0, 0, 10), bp(40, 0, 5), bp(80, 0, 5), bp(1, 0, 1)}, out;
    ASSERT_EQ(BeautifierProbe::envelope(b, run, out), 0);
    ASSERT_FALSE(out.empty());
    for (const BeautPoint& v : out) EXPECT_TRUE(on_nib(v.x, v.y, 0, 0, 10)) << v.x << "," << v.y;
}

TEST(Nib, LiveSegmentsSettleFromTheSeventhPoint) {
    track_besutifier b;
    unit_scale(b);
    b.updata_param("brush_type", "4");
    auto contours = [](const std::vector<OutPoint>& out) {
        int n = 0;
        for (const auto& p : out) n += p.status == 0;
        return n;
    };
    std::vector<int> counts;
    for (int i = 0; i < 7; ++i)
        counts.push_back(contours(run(b, {pt(i * 10, (i % 2) * 3, i, 1, i * 10)})));
    // First point: its nib; second: nothing; third: the start curve; fourth
    // to sixth: one, two, three live segments; seventh: the settled first
    // segment and three live ones.
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 1, 1, 2, 3, 4}));
    // A call with no points flushes nothing new.
    EXPECT_TRUE(run(b, {}).empty());
}

TEST(Results, PointArrayInPixelsAndOtherForms) {
    track_besutifier b;
    b.updata_param("brush_type", "1");
    b.updata_param("stroke_max_width", "10.5993");  // w = 5 mm at the default scale
    std::vector<EngineInputPoint> pts = {pt(22, 43, 0, 1)};  // mm (10, 20)
    void* data = nullptr;
    int32_t count = 0;
    void* reserved = &count;
    ASSERT_EQ(b.process(1, pts, &data, &count, &reserved), 0);
    ASSERT_EQ(count, 4);
    const float* f = static_cast<const float*>(data);
    EXPECT_NEAR(f[0], 21.1987f, 1e-3f);
    EXPECT_NEAR(f[1], 42.3974f, 1e-3f);
    EXPECT_NEAR(f[2], 10.5993f, 1e-3f);
    EXPECT_EQ(f[3], 1.0f);
    EXPECT_EQ(reserved, nullptr);

    b.reset();
    pts = {pt(100, 100, 1, 1), pt(200, 100, 2, 2)};
    ASSERT_EQ(b.process(3, pts, &data, &count, &reserved), 0);
    const HWBPointStruct* ps = static_cast<const HWBPointStruct*>(data);
    EXPECT_GT(ps->count, 0);
    EXPECT_EQ(count, ps->count);
    EXPECT_EQ(ps->status[ps->count - 1], 1);

    b.reset();
    pts = {pt(300, 100, 3, 0)};
    ASSERT_EQ(b.process(0, pts, &data, &count, &reserved), 0);
    std::string json = static_cast<const char*>(data);
    EXPECT_NE(json.find("\"engine_version\" : \"1.0.1009\""), std::string::npos);
    EXPECT_NE(json.find("\"json_version\" : \"1.9\""), std::string::npos);
    EXPECT_NE(json.find("\"trace_points\""), std::string::npos);
    EXPECT_LT(json.find("\"s\""), json.find("\"w\""));

    // An unknown result type with output: 1020, outputs untouched.
    b.reset();
    data = nullptr;
    count = -1;
    pts = {pt(0, 0, 0, 1)};
    EXPECT_EQ(b.process(5, pts, &data, &count, &reserved), 1020);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, -1);
}

TEST(Results, JsonContoursNumberedPerCall) {
    track_besutifier b;
    b.updata_param("brush_type", "2");
    std::vector<EngineInputPoint> pts = {pt(0, 0, 0, 1), pt(100, 0, 1, 0)};
    void* data = nullptr;
    int32_t count = 0;
    void* reserved = nullptr;
    ASSERT_EQ(b.process(0, pts, &data, &count, &reserved), 0);
    std::string json = static_cast<const char*>(data);
    EXPECT_NE(json.find("\"id\" : 0"), std::string::npos);
    EXPECT_NE(json.find("\"id\" : 1"), std::string::npos);
    EXPECT_EQ(json.find("\"id\" : 2"), std::string::npos);
}

}  // namespace
}  // namespace inkengine
