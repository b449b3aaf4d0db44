// Cost of the ink engine per input point, for each brush kind:
// - Api: what a drawing surface pays: six iHWBInput calls with text columns
//   and one iHWBGetResult per point;
// - Direct: the beautifier alone, fed binary points (the baseline).
// Stroke lengths 50, 500 and 5000 points show whether the cost per point
// stays flat. Memory: resident size after one stroke and after 10,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "inkengine/hwb_api.h"
#include "inkengine/track_besutifier.h"

namespace {

using inkengine::EngineInputPoint;

// A wavy stroke sampled every 6 ms, kept inside a 4K screen.
std::vector<EngineInputPoint> make_stroke(int n, int seed) {
    std::vector<EngineInputPoint> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = i * 0.05 + seed;
        EngineInputPoint& p = s[static_cast<size_t>(i)];
        p.x = 200 + static_cast<int32_t>(i * 3 % 3600);
        p.y = 1000 + static_cast<int32_t>(600 * std::sin(t) + 200 * std::sin(3.1 * t));
        p.point_id = i;
        p.status = i + 1 == n ? 0 : 1;
        p.time = 1000 + 6 * i;
        p.pressure = 0.0f;
    }
    return s;
}

int result_type(int brush) {
    return brush == HWB_BRUSH_FOUNTAIN_PEN || brush == HWB_BRUSH_NIB ? HWB_RESULT_ENVELOPE_ARRAY
                                                                      : HWB_RESULT_POINT_ARRAY;
}

struct Engine {
    HWBInst inst = nullptr;
    explicit Engine(int brush) {
        iHWBInitialize("log_on=0", 0);
        iHWBCreateInst(&inst, 0);
        std::string b = std::to_string(brush);
        iHWBSetParam(inst, "brush_type", b.c_str());
        iHWBSetParam(inst, "speed_weight", "1.000000");
        iHWBSetParam(inst, "stroke_max_width", "12.000000");
        iHWBSetParam(inst, "stroke_min_width", b == "3" ? "2.400000" : "1.200000");
    }
    ~Engine() {
        iHWBDestroyInst(inst);
        iHWBUninitialize();
    }
};

// One point as the board hands it in: floats as "%f", ints as decimals.
void feed_point(HWBInst inst, const EngineInputPoint& p, int type) {
    char buf[6][64];
    std::snprintf(buf[0], sizeof buf[0], "%f", static_cast<double>(p.x));
    std::snprintf(buf[1], sizeof buf[1], "%f", static_cast<double>(p.y));
    std::snprintf(buf[2], sizeof buf[2], "%d", p.point_id);
    std::snprintf(buf[3], sizeof buf[3], "%d", p.status);
    std::snprintf(buf[4], sizeof buf[4], "%lld", static_cast<long long>(p.time));
    std::snprintf(buf[5], sizeof buf[5], "%f", static_cast<double>(p.pressure));
    for (int c = 0; c < 6; ++c) iHWBInput(inst, 0, c, buf[c], 1, "");
    void* data = nullptr;
    int count = 0;
    void* reserved = nullptr;
    iHWBGetResult(inst, type, &data, &count, &reserved);
    benchmark::DoNotOptimize(data);
}

void BM_Api(benchmark::State& state) {
    const int brush = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::vector<EngineInputPoint> stroke = make_stroke(n, 1);
    Engine e(brush);
    const int type = result_type(brush);
    for (auto _ : state)
        for (const EngineInputPoint& p : stroke) feed_point(e.inst, p, type);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Direct(benchmark::State& state) {
    const int brush = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::vector<EngineInputPoint> stroke = make_stroke(n, 1);
    inkengine::track_besutifier b;
    b.updata_param("brush_type", std::to_string(brush));
    b.updata_param("speed_weight", "1");
    b.updata_param("stroke_max_width", "12");
    b.updata_param("stroke_min_width", brush == 3 ? "2.4" : "1.2");
    const int type = result_type(brush);
    std::vector<EngineInputPoint> one(1);
    for (auto _ : state) {
        for (const EngineInputPoint& p : stroke) {
            b.reset();
            one[0] = p;
            void* data = nullptr;
            int32_t count = 0;
            void* reserved = nullptr;
            b.process(type, one, &data, &count, &reserved);
            benchmark::DoNotOptimize(data);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void stroke_args(benchmark::internal::Benchmark* b) {
    for (int brush = 1; brush <= 4; ++brush)
        for (int n : {50, 500, 5000}) b->Args({brush, n});
    b->ArgNames({"brush", "points"});
}

BENCHMARK(BM_Direct)->Apply(stroke_args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Api)->Apply(stroke_args)->Unit(benchmark::kMicrosecond);

long resident_kib() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident * 4;
}

// Resident memory after one 50-point stroke and after 10,000 such strokes
// through the C interface, for each brush kind.
void BM_Memory(benchmark::State& state) {
    const int brush = static_cast<int>(state.range(0));
    const std::vector<EngineInputPoint> stroke = make_stroke(50, 2);
    const int type = result_type(brush);
    for (auto _ : state) {
        Engine e(brush);
        for (const EngineInputPoint& p : stroke) feed_point(e.inst, p, type);
        long after_one = resident_kib();
        for (int k = 1; k < 10000; ++k)
            for (const EngineInputPoint& p : stroke) feed_point(e.inst, p, type);
        long after_all = resident_kib();
        state.counters["rss_kib_after_1"] = static_cast<double>(after_one);
        state.counters["rss_kib_after_10000"] = static_cast<double>(after_all);
        state.counters["growth_kib"] = static_cast<double>(after_all - after_one);
    }
}
BENCHMARK(BM_Memory)->DenseRange(1, 4)->ArgName("brush")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
