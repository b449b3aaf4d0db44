// The share dialog on a board of 30 pages with 100 strokes each (real ink engine,
// 1920 x 1080), each cost against a baseline measured in the same run:
// - OpenDialog/N: the dialog opened on N pages (a fresh grid of at most 20
//   thumbnails, each rendering its page at 0.2, and the mask shown).
// - WheelRow: one wheel event on the 30-page dialog (the next row of 4).
// - UploadPreparation: one page readied for upload (rendered at 0.5, written as
//   PNG), against PageRenderFull: the page rendered at full size, as the page
//   bar's pictures are (the baseline of page_bar_bench.cpp).
// - ShareThreePages: three chosen pages from the share button to the code, the
//   web services stood in for by a loopback server answering at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "apps/folioboard/src/share/tests/share_test_support.h"
#include "platform/clock.h"
#include "platform/qt/dpi_awareness.h"
#include "services/http_request_tool.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

constexpr int kPages = 30;
constexpr int kStrokes = 100;
const QRect kScreen(0, 0, 1920, 1080);

// The main window with its left bar, 30 pages of ink and a stand-in of the services.
class Board {
 public:
    // The stand-in of the resource and share services answers at once.
    Board()
        : server_([this](const testhttp::Request& r) {
              return sharetest::goodAnswer(r, server_.port(), "https://share.example.org/s/bench");
          }) {
        QDir::setCurrent(work_.path());  // the dialog's files
        CollectorEnvironment env;
        env.defaultDbPath = ":memory:";
        env.startThreads = false;
        facade_ = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
        setBoardFacade(facade_.get());
        setBoardClock(&clock_);
        setScreenRect(kScreen);
        GTopic::setCurrent(&theme_);
        ToolState::instance()->setBusy(false);
        ApiConfig config;
        config.appId = "bench";
        config.appSecret = "bench";
        config.host = "127.0.0.1";
        config.stage = "TEST";
        tool_ = std::make_unique<CHttpRequestTool>(config, ApiTransport{"http", std::to_string(server_.port())});
        window = std::make_unique<FolioBoard>(kScreen, nullptr);
        window->createLeftToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        window->show();
        ToolState::instance()->setTool(ToolMode::Pen);
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                PageManager::instance()->nextPage();
            fill();
        }
        window->leftBar()->setRequestTool(tool_.get());
        SingleApplication::recordLogin("bench");
        window->leftBar()->share();
        frame = window->leftBar()->shareFrame();
        frame->setUsageReport([this](const std::string&) { ++shares; });
        QObject::connect(frame, &ShareFrame::showQRcode, [](int, const QString& path) { QFile::remove(path); });
    }
    ~Board() {
        window.reset();
        tool_.reset();
        GTopic::setCurrent(nullptr);
        setBoardClock(nullptr);
        setBoardFacade(nullptr);
    }

    // What opening the dialog does, on the first `count` pages.
    void open(int count) {
        auto all = PageManager::instance()->shareThumbnails();
        std::vector<std::unique_ptr<ThumbailItemInterface>> items;
        for (int i = 0; i < count; ++i)
            items.push_back(std::move(all[static_cast<size_t>(i)]));
        frame->setThumbnails(std::move(items));
        window->leftBar()->shareMask()->hideMask();
        window->leftBar()->shareMask()->showMask();
    }

    std::unique_ptr<FolioBoard> window;
    ShareFrame* frame = nullptr;
    int shares = 0;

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

    QTemporaryDir work_;
    testhttp::Server server_;
    platform::FakeClock clock_{1000};
    std::unique_ptr<CanvasFacade> facade_;
    std::unique_ptr<CHttpRequestTool> tool_;
    GTopic::White theme_;
};

Board& board() {
    static const int rc = InkEngine::initialize("log_level=0");
    (void)rc;
    static Board* b = new Board;  // shared by the runs; lives to the end
    return *b;
}

void OpenDialog(benchmark::State& state) {
    Board& b = board();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.open(static_cast<int>(state.range(0)));
        const auto t1 = Clock::now();
        QApplication::processEvents();
        state.SetIterationTime(seconds(t0, t1));
    }
}
BENCHMARK(OpenDialog)->Arg(20)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void WheelRow(benchmark::State& state) {
    Board& b = board();
    for (auto _ : state) {
        b.open(kPages);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        const auto t0 = Clock::now();
        QApplication::sendEvent(b.frame->scrollArea()->viewport(), &wheel);
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["thumbnails"] = b.frame->thumbnails().size();
}
BENCHMARK(WheelRow)->UseManualTime()->Unit(benchmark::kMillisecond);

void PageRenderFull(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.window->view()->sceneAt(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->renderPixmap(1.0f));
}
BENCHMARK(PageRenderFull)->Unit(benchmark::kMillisecond);

void UploadPreparation(benchmark::State& state) {
    Board& b = board();
    GraphicsScene* scene = b.window->view()->sceneAt(5);
    for (auto _ : state) {
        const QPixmap page = scene->renderPixmap(0.5f);
        benchmark::DoNotOptimize(page.toImage().save("page.png", "png"));
    }
    QFile::remove("page.png");
}
BENCHMARK(UploadPreparation)->Unit(benchmark::kMillisecond);

void ShareThreePages(benchmark::State& state) {
    Board& b = board();
    for (auto _ : state) {
        b.open(kPages);
        for (int i = 0; i < 3; ++i)
            b.frame->item(i)->checked = true;
        const int before = b.shares;
        const auto t0 = Clock::now();
        b.frame->shareButton()->click();
        while (b.shares == before)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}
BENCHMARK(ShareThreePages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::make_dpi_aware();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
