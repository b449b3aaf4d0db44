// Costs of the board's page scene, each measured against its own baseline in
// the same run:
// - PenSample/N: one pen sample (the scene's share and the ink engine's) on a
//   page that already holds N finished strokes; should not grow with N.
// - PenSamplePainted/N/P: the same with the view shown (offscreen) and each
//   sample's paint waited for: what a pen motion costs the GUI thread; P = 1
//   with the view's picture of the page's ink, 0 without (the baseline), 2 with
//   the picture and the pen's paints skipping the scene's lookup of items (the
//   view's default; P = 1 sends every paint through the scene).
// - PenDown/N: the pen put down on a page of N strokes, the view's press alone.
// - PenUp/N: the pen lifted at the end of a stroke of N samples, the release alone.
// - PageFlip/N/P: switching between two pages of N strokes each, until the new
//   page has painted; P as above, and P = 2 with the view's pictures dropped
//   before each switch: the new page's picture made afresh.
// - MergeAtRelease/P: the release of a stroke drawn in P pieces, where the
//   pieces are united into one outline (P below 100).
// - EraserSample/N: one eraser sample of a sweep that crosses the same strokes
//   on a page of N strokes; should not grow with N.
// - LongWipe: a wipe of 2,000 motions to and fro across a page of 200 strokes,
//   its motions' time at its start (the first 100) and at its end (the last
//   100); the end should cost no more than the start.
// Pen and eraser run on the real ink engine; the merge uses a scripted engine
// that answers every sample with exactly one piece.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/canvas/tests/fake_engine.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_manager.h"
#include "platform/clock.h"
#include "platform/qt/dpi_awareness.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One page in a view over its own vector model.
class Board {
 public:
    explicit Board(int brush) {
        CollectorEnvironment env;
        env.defaultDbPath = ":memory:";
        env.startThreads = false;
        facade_ = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
        setBoardFacade(facade_.get());
        setBoardClock(&clock_);
        ToolState* ts = ToolState::instance();
        ts->setBusy(false);
        ts->setTool(ToolMode::None);
        view_ = new GraphicsView;
        view_->resize(kWidth, kHeight);
        scene_ = new GraphicsScene(0, 0, kWidth, kHeight);
        view_->appendScene(scene_);
        scene_->addEraserItem();
        ts->setView(view_);
        PageManager::instance()->setView(view_);
        PageManager::instance()->setCurrentIndex(0);
        ts->setBrushType(brush);
        ts->setPenWidth(6);
        ts->setEraserWidth(40);
        ts->setEraserHeight(60);
        ts->setTool(ToolMode::Pen);
    }
    ~Board() {
        delete view_;
        setBoardClock(nullptr);
        setBoardFacade(nullptr);
    }

    GraphicsScene* scene() const { return scene_; }
    GraphicsView* view() const { return view_; }

    // Input goes to the page shown.
    void press(QPointF p) { view_->graphicsScene()->pressAt(p); }
    void move(QPointF p) {
        clock_.advance(8);
        view_->graphicsScene()->moveAt(p);
    }
    void release(QPointF p) {
        clock_.advance(8);
        view_->graphicsScene()->releaseAt(p);
    }

    // `count` finished wavy strokes of 30 samples laid out over the page from row
    // `firstRow` of 20 pixels on (stacked where they run out of room).
    void fill(int count, int firstRow = 0) {
        ToolState::instance()->setTool(ToolMode::Pen);
        for (int s = 0; s < count; ++s) {
            const double x0 = 40 + (s % 20) * 90;
            const double y0 = 40 + (firstRow + s / 20 % (50 - firstRow)) * 20;
            press({x0, y0});
            for (int i = 1; i < 29; ++i) move({x0 + 2.5 * i, y0 + 6 * std::sin(i * 0.4)});
            release({x0 + 72, y0});
            // As in the program, the scene's queued work (new items' polish) runs
            // between strokes.
            QCoreApplication::processEvents();
        }
    }

 private:
    platform::FakeClock clock_{1000};
    std::unique_ptr<CanvasFacade> facade_;
    GraphicsView* view_ = nullptr;
    GraphicsScene* scene_ = nullptr;
};

void ensureApplication() {
    static int argc = 1;
    static char name[] = "board_scene_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        platform::make_dpi_aware();
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void initEngine() {
    static const int rc = InkEngine::initialize("log_level=0");
    (void)rc;
}

void PenSample(benchmark::State& state) {
    initEngine();
    Board board(4);
    board.fill(static_cast<int>(state.range(0)));
    constexpr int kSamples = 64;
    for (auto _ : state) {
        board.press({900, 900});
        const auto t0 = Clock::now();
        for (int i = 1; i <= kSamples; ++i) board.move({900 + 3.0 * i, 900 + 20 * std::sin(i * 0.2)});
        const auto t1 = Clock::now();
        board.scene()->cancelStroke();  // the page keeps exactly N strokes
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSamples,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PenSample)->Arg(0)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Counts the viewport's paints, so that a benchmark can wait for the next one.
class PaintCounter : public QObject {
 public:
    explicit PaintCounter(QWidget* target) { target->installEventFilter(this); }
    int paints = 0;

 protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Turns the event loop until the viewport painted once more (at most 200 ms).
bool waitForPaint(const PaintCounter& counter, int before) {
    const auto limit = Clock::now() + std::chrono::milliseconds(200);
    while (counter.paints == before && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return counter.paints > before;
}

void showView(Board& board) {
    board.view()->show();
    PaintCounter first(board.view()->viewport());
    waitForPaint(first, 0);
}

void PenSamplePainted(benchmark::State& state) {
    initEngine();
    Board board(4);
    board.fill(static_cast<int>(state.range(0)));
    board.view()->setInkPicture(state.range(1) != 0);
    board.view()->setDirectPaint(state.range(1) == 2);
    showView(board);
    PaintCounter counter(board.view()->viewport());
    constexpr int kSamples = 64;
    int missed = 0;
    for (auto _ : state) {
        board.press({900, 900});
        waitForPaint(counter, counter.paints);
        const auto t0 = Clock::now();
        for (int i = 1; i <= kSamples; ++i) {
            const int before = counter.paints;
            board.move({900 + 3.0 * i, 900 + 20 * std::sin(i * 0.2)});
            if (!waitForPaint(counter, before)) ++missed;
        }
        const auto t1 = Clock::now();
        board.scene()->cancelStroke();
        waitForPaint(counter, counter.paints);
        state.SetIterationTime(seconds(t0, t1));
    }
    if (missed > 0) state.SkipWithError("a sample painted nothing");
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSamples,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PenSamplePainted)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The pen put down on the page shown (a mouse press on the view's viewport,
// the call alone): the view hands the press to the scene, which looks for the
// items under the point; on a full page the point lies over several strokes.
void PenDown(benchmark::State& state) {
    initEngine();
    Board board(4);
    board.fill(static_cast<int>(state.range(0)));
    showView(board);
    QWidget* viewport = board.view()->viewport();
    for (auto _ : state) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(500, 505), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        const auto t0 = Clock::now();
        QApplication::sendEvent(viewport, &down);
        const auto t1 = Clock::now();
        board.scene()->cancelStroke();  // the page keeps exactly N strokes
        // A release the view does not take for the pen's: the scene's grab ends.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(500, 505), QPointF(500, 505), QPointF(500, 505),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier, Qt::MouseEventSynthesizedByApplication);
        QApplication::sendEvent(viewport, &up);
        state.SetIterationTime(seconds(t0, t1));
    }
}
BENCHMARK(PenDown)->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The pen lifted at the end of a stroke of N samples (real ink engine): the
// release, where the stroke's pieces become its outline, the call alone.
void PenUp(benchmark::State& state) {
    initEngine();
    Board board(4);
    const int samples = static_cast<int>(state.range(0));
    for (auto _ : state) {
        board.press({300, 500});
        for (int i = 1; i < samples; ++i) board.move({300 + 4.0 * i, 500 + 30 * std::sin(i * 0.15)});
        const auto t0 = Clock::now();
        board.release({300 + 4.0 * samples, 500});
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        board.scene()->clearPage();  // the next stroke on an empty page
        QCoreApplication::processEvents();
    }
}
BENCHMARK(PenUp)->Arg(30)->Arg(90)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PageFlip(benchmark::State& state) {
    initEngine();
    Board board(4);
    const int strokes = static_cast<int>(state.range(0));
    board.fill(strokes);
    auto* second = new GraphicsScene(0, 0, kWidth, kHeight);
    board.view()->appendScene(second);
    board.fill(strokes);
    board.view()->setInkPicture(state.range(1) != 0);
    showView(board);
    PaintCounter counter(board.view()->viewport());
    int page = 1;
    for (auto _ : state) {
        page = 1 - page;
        if (state.range(1) == 2) {
            state.PauseTiming();
            board.view()->setInkPicture(false);
            board.view()->setInkPicture(true);
            state.ResumeTiming();
        }
        const int before = counter.paints;
        const auto t0 = Clock::now();
        board.view()->switchToScene(page);
        const bool painted = waitForPaint(counter, before);
        const auto t1 = Clock::now();
        if (!painted) state.SkipWithError("the new page did not paint");
        state.SetIterationTime(seconds(t0, t1));
    }
}
BENCHMARK(PageFlip)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void MergeAtRelease(benchmark::State& state) {
    FakeEngine engine;  // one closed piece per sample
    Board board(4);
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        board.press({100, 500});
        for (int i = 1; i + 1 < pieces; ++i) board.move({100 + 2.0 * i, 500 + 10 * std::sin(i * 0.3)});
        if (board.scene()->strokeItems().size() != pieces - 1) state.SkipWithError("unexpected piece count");
        const auto t0 = Clock::now();
        board.release({100 + 2.0 * pieces, 500});
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        board.scene()->clearPage();
    }
}
BENCHMARK(MergeAtRelease)->Arg(10)->Arg(50)->Arg(99)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EraserSample(benchmark::State& state) {
    initEngine();
    Board board(4);
    // The sweep along the top band crosses the same four strokes on every page;
    // the page's other strokes lie below it and only make the page fuller.
    board.fill(static_cast<int>(state.range(0)), 8);
    ToolState::instance()->setTool(ToolMode::Pen);
    for (double x0 : {400.0, 800.0, 1200.0, 1600.0}) {
        board.press({x0, 60});
        for (int i = 1; i < 10; ++i) board.move({x0 + 4.0 * i, 60 + 4.0 * i});
        board.release({x0 + 40, 100});
    }
    ToolState::instance()->setTool(ToolMode::Eraser);
    constexpr int kSamples = 24;
    for (auto _ : state) {
        // The sweep, then undone so that every round cuts the same strokes.
        const auto t0 = Clock::now();
        board.press({300, 80});
        for (int i = 1; i <= kSamples; ++i) board.move({300 + 60.0 * i, 80 + 4.0 * (i % 2)});
        const auto t1 = Clock::now();
        board.release({300 + 60.0 * kSamples, 80});
        UndoManager::instance()->undo();
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * (kSamples + 1),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Each sweep leaves an eraser path in the vector page, so the rounds are few
// and fixed in number.
BENCHMARK(EraserSample)->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

void LongWipe(benchmark::State& state) {
    initEngine();
    Board board(4);
    board.fill(200);  // rows of 20 strokes, 20 px apart, from y 40 down
    ToolState::instance()->setTool(ToolMode::Eraser);
    constexpr int kMotions = 2000, kMeasured = 100, kPass = 290;  // a pass 6 px a motion across the page
    double start = 0, end = 0;
    for (auto _ : state) {
        // Each pass goes back the other way a row further down.
        const auto at = [](int i) {
            const int pass = i / kPass, step = i % kPass;
            return QPointF(40 + 6.0 * (pass % 2 ? kPass - step : step), 40 + 20.0 * pass);
        };
        board.press(at(0));
        double first = 0, last = 0;
        for (int i = 1; i <= kMotions; ++i) {
            const auto t0 = Clock::now();
            board.move(at(i));
            const double s = seconds(t0, Clock::now());
            if (i <= kMeasured) first += s;
            if (i > kMotions - kMeasured) last += s;
        }
        board.release(at(kMotions));
        UndoManager::instance()->undo();
        state.SetIterationTime(first + last);
        start += first;
        end += last;
    }
    const double n = static_cast<double>(state.iterations()) * kMeasured;
    state.counters["start_us"] = start / n * 1e6;
    state.counters["end_us"] = end / n * 1e6;
    state.counters["end_over_start"] = end / start;
}
// Each wipe leaves its eraser path in the vector page: few rounds, fixed.
BENCHMARK(LongWipe)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
