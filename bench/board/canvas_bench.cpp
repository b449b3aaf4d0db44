// Cost of one pen sample in the vector model, per brush kind:
// - Engine: the engine client alone (six column inputs and one result read),
//   the baseline;
// - Facade: a PenPoint command through the canvas facade, which adds the
//   spirit, its shapes and, for continued strokes, the fresh segment that the
//   caller draws and deletes.
// The ratio Facade/Engine is what the model adds on top of the engine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "board/canvas/canvas_facade.h"

namespace {

constexpr int kStroke = 200;  // samples per stroke

InkPoint sample(int i) {
    InkPoint p;
    p.x = 200.0f + 3 * (i % kStroke);
    p.y = 500.0f + 150 * std::sin(i * 0.05f);
    p.id = i % kStroke;
    p.time = 1000 + 6 * i;
    return p;
}

bool engineReady() {
    static const int rc = InkEngine::initialize("log_on=0");
    return rc == 0 || rc == HWB_ERR_ALREADY_INIT;
}

std::unique_ptr<CanvasFacade> makeFacade(int brush) {
    CollectorEnvironment env;
    env.defaultDbPath = ":memory:";
    env.startThreads = false;
    auto facade = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
    VirtualCanvas::CRectF rect(0, 0, 3840, 2160);
    CanvasMessage m;
    m.type = CreateCanvas;
    m.p = &rect;
    facade->handleMessage(m);
    float width = 8;
    m.type = SetPen;
    m.p = &brush;
    m.q = &width;
    facade->handleMessage(m);
    return facade;
}

void Engine(benchmark::State& state) {
    if (!engineReady()) return state.SkipWithError("engine not initialised");
    InkEngine engine;
    engine.createInstance();
    engine.setParam("brush_type", std::to_string(state.range(0)));
    std::vector<InkPoint> out;
    int i = 0;
    for (auto _ : state) {
        out.clear();
        engine.processPoint(sample(i), i % kStroke == kStroke - 1, out);
        benchmark::DoNotOptimize(out.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void Facade(benchmark::State& state) {
    if (!engineReady()) return state.SkipWithError("engine not initialised");
    auto facade = makeFacade(static_cast<int>(state.range(0)));
    std::string id;
    int i = 0;
    int pages = 0;
    for (auto _ : state) {
        InkPoint p = sample(i);
        bool last = i % kStroke == kStroke - 1;
        CanvasMessage m;
        m.type = PenPoint;
        m.p = &p;
        m.q = &last;
        m.extra = &id;
        auto* spirit = static_cast<VirtualCanvas::CStrokeSpirit*>(facade->handleMessage(m));
        if (spirit) {
            if (!id.empty() && spirit->id() == id) {
                delete spirit;
            } else {
                id = spirit->id();
            }
        }
        if (last) {
            id.clear();
            // Keep the page from growing without bound over millions of samples.
            if (++pages % 50 == 0) {
                state.PauseTiming();
                std::string pageId = facade->manager().currentPage()->id();
                CanvasMessage clear;
                clear.type = ClearCanvas;
                clear.p = &pageId;
                facade->handleMessage(clear);
                state.ResumeTiming();
            }
        }
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(Engine)->Arg(1)->Arg(2)->Arg(3)->Arg(4);
BENCHMARK(Facade)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

BENCHMARK_MAIN();
