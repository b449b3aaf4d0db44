// The page bar on a board of 20 pages with 100 strokes each (real ink engine),
// each cost against a baseline measured in the same run:
// - SwitchByView: the page manager shows the next or previous page with the
//   view's switch notice held back (the baseline: the switch alone).
// - SwitchByManager: the same with the notice, on which the page bar renders
//   the picture of the page left for its list row.
// - SwitchByBar: the switch asked for by the bar's buttons: the bar renders
//   the page left into its row before asking, then the notice renders it again.
// - ThumbnailRender: one page rendered at full size (1920 x 1080).
// - ThumbnailScale: that picture scaled into a list row (smooth).
// Counters: rss_mb, the process's resident memory once the board and the list
// hold all 20 pages, and rss_empty_mb, the same process before the board was
// built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QMouseEvent>

#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/thumbnail_list.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "platform/clock.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kPages = 20;
constexpr int kStrokes = 100;
const QRect kScreen(0, 0, 1920, 1080);

double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void release(QWidget* button) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
}

// The main window with its page bar, 20 pages of ink, every page in the list.
class Board {
 public:
    Board() {
        CollectorEnvironment env;
        env.defaultDbPath = ":memory:";
        env.startThreads = false;
        facade_ = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
        setBoardFacade(facade_.get());
        setBoardClock(&clock_);
        GTopic::setCurrent(&theme_);
        ToolState::instance()->setBusy(false);
        window = std::make_unique<FolioBoard>(kScreen, nullptr);
        window->createRightToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        ToolState::instance()->setTool(ToolMode::Pen);
        bar = window->rightBar();
        for (int page = 0; page < kPages; ++page) {
            fill();
            if (page + 1 < kPages)
                release(bar->nextButton());
        }
        for (int page = kPages; page > 1; --page)
            release(bar->previousButton());  // every page gets its row
    }
    ~Board() {
        window.reset();
        GTopic::setCurrent(nullptr);
        setBoardClock(nullptr);
        setBoardFacade(nullptr);
    }
    GraphicsView* view() const { return window->view(); }

    std::unique_ptr<FolioBoard> window;
    RightToolBar* bar = nullptr;

 private:
    void fill() {
        GraphicsScene* scene = window->view()->graphicsScene();
        for (int s = 0; s < kStrokes; ++s) {
            const double x0 = 40 + (s % 20) * 90;
            const double y0 = 40 + (s / 20) * 200;
            scene->pressAt({x0, y0});
            for (int i = 1; i < 29; ++i) {
                clock_.advance(8);
                scene->moveAt({x0 + 2.5 * i, y0 + 6 * std::sin(i * 0.4)});
            }
            clock_.advance(8);
            scene->releaseAt({x0 + 72, y0});
        }
    }

    platform::FakeClock clock_{1000};
    std::unique_ptr<CanvasFacade> facade_;
    GTopic::White theme_;
};

double g_emptyMb = 0;

Board& board() {
    static const int rc = InkEngine::initialize("log_level=0");
    (void)rc;
    static Board* b = [] {
        g_emptyMb = residentMb();
        return new Board;  // shared by the runs; lives to the end
    }();
    return *b;
}

// Flips back and forth between two pages, timing each flip.
void flipPages(benchmark::State& state) {
    PageManager* pages = PageManager::instance();
    bool forward = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        forward ? pages->nextPage() : pages->previousPage();
        const auto t1 = Clock::now();
        forward = !forward;
        state.SetIterationTime(seconds(t0, t1));
    }
}

void SwitchByView(benchmark::State& state) {
    Board& b = board();
    const QSignalBlocker quiet(b.view());
    flipPages(state);
}
BENCHMARK(SwitchByView)->UseManualTime()->Unit(benchmark::kMillisecond);

void SwitchByManager(benchmark::State& state) {
    board();
    flipPages(state);
    state.counters["rss_mb"] = residentMb();
    state.counters["rss_empty_mb"] = g_emptyMb;
}
BENCHMARK(SwitchByManager)->UseManualTime()->Unit(benchmark::kMillisecond);

void SwitchByBar(benchmark::State& state) {
    Board& b = board();
    bool forward = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        release(forward ? b.bar->nextButton() : b.bar->previousButton());
        const auto t1 = Clock::now();
        forward = !forward;
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["rss_mb"] = residentMb();
}
BENCHMARK(SwitchByBar)->UseManualTime()->Unit(benchmark::kMillisecond);

void ThumbnailRender(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.view()->sceneAt(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->renderPixmap(1.0f));
}
BENCHMARK(ThumbnailRender)->Unit(benchmark::kMillisecond);

void ThumbnailScale(benchmark::State& state) {
    Board& b = board();
    const QPixmap full = b.view()->sceneAt(5)->renderPixmap(1.0f);
    ThumbnailItme* row = b.bar->list()->entry(5);
    for (auto _ : state)
        row->setPixmap(full);
}
BENCHMARK(ThumbnailScale)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
