// The stroke drawer on an offscreen surface: cost per point against stroke length for
// each pen, the save of a finished stroke (union of its pieces into one shape), one
// erase step against the size of the history, and undo of an erase run.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <vector>

#include "d2canvas/stroke_draw.h"

namespace {

constexpr int kW = 1200, kH = 900;

struct Surface {
  explicit Surface(PenType type) : image(kW, kH, QImage::Format_ARGB32_Premultiplied), draw(type) {
    image.fill(Qt::transparent);
    HDC dc = &image;
    draw.CreateDcRenderTarget(dc, RECT{0, 0, kW, kH});
    draw.CreateSolidColorBrush(0x000000ul);
    draw.SetPenWidth(8);
    draw.BeginDraw();
  }
  ~Surface() {
    draw.EndDraw();
    draw.ClearAllStroke();
  }
  QImage image;
  CStrokeDraw draw;
};

// The k-th point of a long wavy stroke that stays on the surface.
POINT PointAt(int k, int row = 0) {
  const double t = k * 0.02;
  POINT p;
  p.x = static_cast<std::int32_t>(60 + std::fmod(k * 4.0, kW - 120));
  p.y = static_cast<std::int32_t>(100 + row * 40 + 25 * std::sin(t * 7) + (k * 4 / (kW - 120)) * 3);
  return p;
}

// Live drawing, one point per call as a host feeds pointer moves; the time per point
// (the finishing call is measured by BM_Save).
void BM_PointForm(benchmark::State& state) {
  const PenType type = static_cast<PenType>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  Surface s(type);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k) s.draw.DrawStroke(PointAt(k), false);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    s.draw.DrawStroke(PointAt(n - 1), true);
    s.draw.ClearAllStroke();
  }
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Live drawing with the whole run so far passed at every call (the brush clears and
// redraws its kept pieces each time).
void BM_RunForm(benchmark::State& state) {
  const PenType type = static_cast<PenType>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  Surface s(type);
  std::vector<POINT> run;
  for (auto _ : state) {
    run.clear();
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k) {
      run.push_back(PointAt(k));
      s.draw.DrawStroke(run, false);
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    s.draw.DrawStroke(run, true);
    s.draw.ClearAllStroke();
  }
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The finishing call alone: the last piece, the group and its union into one shape.
void BM_Save(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Surface s(PenPen);
  for (auto _ : state) {
    for (int k = 0; k + 1 < n; ++k) s.draw.DrawStroke(PointAt(k), false);
    const auto start = std::chrono::steady_clock::now();
    s.draw.DrawStroke(PointAt(n - 1), true);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    s.draw.ClearAllStroke();
  }
}

void FillHistory(CStrokeDraw& d, int strokes) {
  for (int i = 0; i < strokes; ++i) {
    std::vector<POINT> run;
    for (int k = 0; k < 30; ++k) run.push_back(PointAt(i * 7 + k * 3, i % 18));
    d.DrawStroke(run, true);
  }
}

// One step of an erase run across the surface, with the history holding n strokes.
void BM_EraseStep(benchmark::State& state) {
  const int strokes = static_cast<int>(state.range(0));
  Surface s(PenPen);
  s.draw.SetEraseSize(30, 30);
  FillHistory(s.draw, strokes);
  int y = 90;
  for (auto _ : state) {
    s.draw.EraseStrokeEx(POINT{600, y}, false);
    y = y >= 800 ? 90 : y + 3;
  }
}

// UndoErase with 100 strokes and r recorded erase runs.
void BM_UndoErase(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  Surface s(PenPen);
  s.draw.SetEraseSize(20, 20);
  FillHistory(s.draw, 100);
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < runs; ++r) {
      const int x = 80 + (r * 37) % 1000;
      s.draw.EraseStrokeEx(POINT{x, 80}, false);
      s.draw.EraseStrokeEx(POINT{x + 10, 500}, true);
    }
    state.ResumeTiming();
    s.draw.UndoErase();
    state.PauseTiming();
    while (!s.draw.GetEraseGeometry().empty()) s.draw.UndoErase();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_PointForm)
    ->ArgsProduct({{0, 1, 2}, {10, 100, 1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunForm)
    ->ArgsProduct({{0, 1, 2}, {10, 100, 1000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EraseStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoErase)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
