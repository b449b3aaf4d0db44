// The page bar on a board of 20 pages with 100 strokes each (real ink engine;
// `--strokes=1000` gives 6 pages of 1,000 strokes), each cost against a
// baseline measured in the same run:
// - SwitchByView: the page manager shows the next or previous page with the
//   view's switch notice held back (the baseline: the switch alone).
// - SwitchByManager: the same with the notice, on which the page bar takes
//   care of the list row of the page left.
// - SwitchByBar: the switch asked for by the bar's buttons, the call alone.
// - ShownByBar / ShownByTap: from the press of the bar's button, or a tap on a
//   row of the shown list, until the window has painted the new page (the
//   window shown on the offscreen platform); p50 and p95 in the counters. The
//   list's pictures that come after the paint are not timed. Both flip
//   between two pages.
// - ShownByTapFar/T: the same for taps on pages far apart, whose pictures the
//   view has to draw at once, by T threads (see the function).
// - WalkByBar/0 and /600: the same by the bar through all pages in turn, each
//   switch at once (the baseline) or after the board was left alone for
//   600 ms (see the function).
// - ThumbnailRender: one page rendered at full size (1920 x 1080).
// - ThumbnailScale: that picture scaled into a list row (smooth).
// - ThumbnailRow: the page rendered straight at the row's picture size.
// - StrokeMemory/N: the memory of 1,000 strokes of N samples and of the
//   clears that take them (see the function).
// The board's allocator setting is made as at the program's start, unless
// `--allocator-default` is given.
// Counters: rss_mb, the process's resident memory once the board and the list
// hold all pages, and rss_empty_mb, the same process before the board was
// built.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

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
#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "board/scene/tool_state.h"
#include "platform/clock.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/qt/large_image.h"
#include "bench/classbar/percentile.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int kPages = 20;
int kStrokes = 100;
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
            fill(kStrokes);
            if (page + 1 < kPages)
                release(bar->nextButton());
        }
        for (int page = kPages; page > 1; --page)
            release(bar->previousButton());  // every page gets its row
        window->show();
        settle();
    }
    // Lets the window paint and the list catch up.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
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

    // `strokes` pen strokes of `samples` samples (8 ms and 2.5 px apart) on the
    // page shown, in rows of five, layer upon layer 15 px lower.
    void fill(int strokes, int samples = 30) {
        GraphicsScene* scene = window->view()->graphicsScene();
        const int perRow = std::max(1, 20 * 30 / samples);
        for (int s = 0; s < strokes; ++s) {
            const int layer = s / (perRow * 5);
            const double x0 = 40 + (s % perRow) * (1800 / perRow) + (layer / 12) * 5;
            const double y0 = 40 + ((s / perRow) % 5) * 200 + (layer % 12) * 15;
            scene->pressAt({x0, y0});
            for (int i = 1; i < samples - 1; ++i) {
                clock_.advance(8);
                scene->moveAt({x0 + 2.5 * i, y0 + 6 * std::sin(i * 0.4)});
            }
            clock_.advance(8);
            scene->releaseAt({x0 + 2.5 * (samples - 2) + 2, y0});
            // As in the program, the scene's queued work (its index of new
            // items) runs between strokes.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

 private:

    platform::FakeClock clock_{1000};
    std::unique_ptr<CanvasFacade> facade_;
    GTopic::White theme_;
};

double g_emptyMb = 0;

// Counts the paints of the board's view as they end.
QWidget* g_watched = nullptr;
int g_paints = 0;

class App : public QApplication {
 public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool watched = receiver == g_watched && event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (watched)
            ++g_paints;
        return result;
    }
};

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

// Runs `ask`, then turns the event loop until the watched view's next paint has
// ended (at most 5 s): the iteration's time, in ms.
template <class Ask>
double msUntilPainted(benchmark::State& state, Ask ask) {
    const int before = g_paints;
    const auto t0 = Clock::now();
    ask();
    const auto limit = t0 + std::chrono::seconds(5);
    while (g_paints == before && Clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents);
    const auto t1 = Clock::now();
    if (g_paints == before)
        state.SkipWithError("the new page was not painted");
    state.SetIterationTime(seconds(t0, t1));
    return seconds(t0, t1) * 1000;
}

// Times `ask` up to the end of the view's next paint; p50 and p95 as counters.
template <class Ask>
void untilPainted(benchmark::State& state, Board& b, Ask ask) {
    g_watched = b.view()->viewport();
    Board::settle();
    std::vector<double> ms, calls;
    bool forward = true;
    for (auto _ : state) {
        ms.push_back(msUntilPainted(state, [&] {
            const auto c0 = Clock::now();
            ask(forward);
            calls.push_back(seconds(c0, Clock::now()) * 1000);
        }));
        forward = !forward;
        Board::settle();  // the list's pictures, untimed
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["call_p50_ms"] = percentile(calls, 0.5);
    g_watched = nullptr;
}

void ShownByBar(benchmark::State& state) {
    Board& b = board();
    untilPainted(state, b, [&](bool forward) { release(forward ? b.bar->nextButton() : b.bar->previousButton()); });
}
BENCHMARK(ShownByBar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void ShownByTap(benchmark::State& state) {
    Board& b = board();
    ThumbnailList* list = b.bar->list();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.bar->counterPanel(), &press);  // the list slides in
    Board::settle();
    untilPainted(state, b, [&](bool forward) { list->onItemClicked(list->model()->index(forward ? 1 : 0, 0)); });
    QApplication::sendEvent(b.bar->counterPanel(), &press);
}
BENCHMARK(ShownByTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Taps on rows of pages far apart (each 7 pages on from the last, round the
// board): the page tapped is one the view keeps no picture of, so its picture
// is drawn at once, by T threads (T = 1, the GUI thread alone, is the baseline).
void ShownByTapFar(benchmark::State& state) {
    Board& b = board();
    ThumbnailList* list = b.bar->list();
    const int threads = b.view()->pictureThreads();
    b.view()->setPictureThreads(static_cast<int>(state.range(0)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.bar->counterPanel(), &press);  // the list slides in
    Board::settle();
    int row = PageManager::instance()->currentIndex();
    untilPainted(state, b, [&](bool) {
        row = (row + 7) % kPages;
        list->onItemClicked(list->model()->index(row, 0));
    });
    QApplication::sendEvent(b.bar->counterPanel(), &press);
    b.view()->setPictureThreads(threads);
}
BENCHMARK(ShownByTapFar)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A walk through the pages by the bar's "next" button, as a teacher goes
// through a lesson (from the last page back to the first by the list,
// untimed): each switch is to a page not shown for a while, whose picture the
// view does not keep. With no pause between switches the new page is painted
// stroke by stroke (the baseline); with a pause of 600 ms, from the picture
// the view made of it while the board was idle.
void WalkByBar(benchmark::State& state) {
    Board& b = board();
    const int pauseMs = static_cast<int>(state.range(0));
    PageManager* pages = PageManager::instance();
    g_watched = b.view()->viewport();
    std::vector<double> ms;
    const auto pause = [pauseMs] {
        const auto until = Clock::now() + std::chrono::milliseconds(pauseMs);
        do QApplication::processEvents(QEventLoop::AllEvents, 5);
        while (Clock::now() < until);
    };
    pages->setCurrentIndex(0);
    Board::settle();
    for (auto _ : state) {
        if (pages->currentIndex() + 1 >= kPages) {
            pages->setCurrentIndex(0);
            Board::settle();
        }
        pause();
        ms.push_back(msUntilPainted(state, [&] { release(b.bar->nextButton()); }));
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    g_watched = nullptr;
}
BENCHMARK(WalkByBar)->Arg(0)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void ThumbnailRender(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.view()->sceneAt(5 % kPages);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->renderPixmap(1.0f));
}
BENCHMARK(ThumbnailRender)->Unit(benchmark::kMillisecond);

void ThumbnailScale(benchmark::State& state) {
    Board& b = board();
    const QPixmap full = b.view()->sceneAt(5 % kPages)->renderPixmap(1.0f);
    ThumbnailItme* row = b.bar->list()->entry(5 % kPages);
    for (auto _ : state)
        row->setPixmap(full);
}
BENCHMARK(ThumbnailScale)->Unit(benchmark::kMillisecond);

void ThumbnailRow(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.view()->sceneAt(5 % kPages);
    const QSize size = ThumbnailItemStyle::instance()->pictureSize();
    for (auto _ : state) {
        QPixmap picture(size);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        scene->render(&painter, QRectF(picture.rect()), scene->sceneRect(), Qt::IgnoreAspectRatio);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(ThumbnailRow)->Unit(benchmark::kMillisecond);

// Memory of 1,000 strokes of `state.range(0)` samples on the page shown, with
// their undo steps: the allocator's bytes in use (mallinfo2, blocks mapped
// apart included; freed blocks waiting in its per-thread caches count as in
// use too) and the resident size, per stroke;
// the share of the items' outlines (path elements); and what stays once the
// strokes are gone, with the board's own hand-back of freed memory given
// time (no trim of the benchmark's own): after a clear for good, and after an
// undoable clear whose step then leaves the history (30 short strokes later;
// those strokes are counted out), and once those go too by a clear for good.
// release_ms: the last of those strokes, whose push lets go of the cleared ones.
void StrokeMemory(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.view()->graphicsScene();
    constexpr int kDrawn = 1000;
    const int samples = static_cast<int>(state.range(0));
    const auto idle = [](int ms = 400) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // (Blocks the allocator mapped apart count too.)
    const auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd);
    };
    for (auto _ : state) {
        // One stroke first, so that the view's picture of the page's ink (a
        // fixed 8 MiB, made for a page with ink) is counted before the strokes,
        // and time for the view's pictures of the pages next to it.
        scene->clearPage();
        b.fill(1);
        idle(2000);
        const double heap0 = heap(), rss0 = residentMb();
        b.fill(kDrawn, samples);
        idle();  // painted, and its list row's picture made
        const double heap1 = heap(), rss1 = residentMb();
        double pathBytes = 0;
        for (GraphicsStrokeItem* g : scene->groups())
            for (QGraphicsItem* child : g->childItems())
                if (auto* item = dynamic_cast<GraphicsPathItem*>(child)) pathBytes += item->outlineBytes();
        state.counters["strokes"] = scene->groups().size() - 1;
        state.counters["heap_kib_per_stroke"] = (heap1 - heap0) / 1024 / kDrawn;
        state.counters["rss_kib_per_stroke"] = (rss1 - rss0) * 1024 / kDrawn;
        state.counters["outline_kib_per_stroke"] = pathBytes / 1024 / kDrawn;
        state.counters["strokes_rss_mb"] = rss1 - rss0;
        scene->clearPage();
        idle();
        state.counters["heap_kept_kib"] = (heap() - heap0) / 1024;
        state.counters["rss_kept_mb"] = residentMb() - rss0;

        // The same strokes, cleared by the undoable clear; then the short
        // strokes that push its step out of the history, measured alone first.
        b.fill(kDrawn, samples);
        scene->clearItems();
        const double rssCleared = residentMb();
        b.fill(29);
        const auto pushed = Clock::now();
        b.fill(1);
        state.counters["release_ms"] = seconds(pushed, Clock::now()) * 1000;
        idle();
        const double heapAfter = heap(), rssAfter = residentMb();
        scene->clearPage();
        idle();
        const double heapBase = heap(), rssBase = residentMb();
        state.counters["undoable_then_clear_rss_kept_mb"] = rssBase - rss0;
        b.fill(30);
        const double heap30 = heap() - heapBase, rss30 = residentMb() - rssBase;
        state.counters["undoable_held_mb"] = (rssCleared - rss0);
        state.counters["undoable_heap_kept_kib"] = (heapAfter - heap0 - heap30) / 1024;
        state.counters["undoable_rss_kept_mb"] = rssAfter - rss0 - rss30;
        scene->clearPage();
    }
}
BENCHMARK(StrokeMemory)->Arg(30)->Arg(90)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Our own flags: --strokes=1000 (6 pages of 1,000 strokes) and
    // --allocator-default (the allocator's blocks handled as by default, the
    // baseline of the board's own setting).
    bool keepBlocks = true;
    for (int i = 1; i < argc;) {
        const std::string arg = argv[i];
        if (arg == "--strokes=1000") {
            kStrokes = 1000;
            kPages = 6;
        } else if (arg == "--allocator-default") {
            keepBlocks = false;
        } else {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }
    if (keepBlocks)
        platform::keep_large_blocks();  // as the board's own start does
    platform::make_dpi_aware();
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
