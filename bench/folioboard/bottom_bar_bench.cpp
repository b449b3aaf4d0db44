// The stand-alone board's bottom bar at the Normal density (a 1920 x 1080
// screen at 96 DPI), each cost against a baseline of the same run:
// - RepaintParsing: a full repaint of the bar and its widgets into an image,
//   every icon parsed and recoloured again at each paint (the baseline).
// - RepaintKept: the same with the widgets keeping their recoloured icons.
// - ToolStateDirect: a pen action handed straight to the window (the baseline).
// - PenPress: a press on the pen and brush buttons in turn, through the bar's
//   signal and the window to the tool state.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "apps/boardshell/screen_metrics.h"
#include "apps/folioboard/src/folio_board.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/pen_widgets.h"
#include "apps/folioboard/src/toolbar/svg_icon.h"
#include "apps/folioboard/src/toolbar/tool_bar.h"
#include "board/canvas/canvas_facade.h"
#include "board/canvas/collector.h"
#include "board/scene/board_link.h"
#include "board/scene/tool_state.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"

namespace {

const QRect kScreen(0, 0, 1920, 1080);

class Board {
 public:
    Board() {
        platform::DisplayInfo::install(&display_);
        setScreenRect(kScreen);
        CollectorEnvironment env;
        env.defaultDbPath = ":memory:";
        env.startThreads = false;
        facade_ = std::make_unique<CanvasFacade>(std::make_unique<CanvasManager>(std::make_unique<Collector>("", env)));
        setBoardFacade(facade_.get());
        GTopic::setCurrent(&theme_);
        window = std::make_unique<FolioBoard>(kScreen, nullptr);
        window->createToolBar();
        window->createFirstScene();
        window->syncFirstPage();
        window->applyToolSettings();
        window->show();
        bar = window->toolBar();
    }

    std::unique_ptr<FolioBoard> window;
    ToolBar* bar = nullptr;

 private:
    platform::FakeDisplayInfo display_{kScreen, 96};
    std::unique_ptr<CanvasFacade> facade_;
    GTopic::White theme_;
};

Board& board() {
    static Board* b = new Board;  // shared by the runs; lives to the end
    return *b;
}

void repaint(benchmark::State& state, bool keep) {
    Board& b = board();
    SvgIcon::setKeepParsed(keep);
    QImage image(b.bar->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        b.bar->render(&painter);
    }
    SvgIcon::setKeepParsed(true);
}

void RepaintParsing(benchmark::State& state) { repaint(state, false); }
BENCHMARK(RepaintParsing)->Unit(benchmark::kMicrosecond);

void RepaintKept(benchmark::State& state) { repaint(state, true); }
BENCHMARK(RepaintKept)->Unit(benchmark::kMicrosecond);

Json::Value penArgs(int type) {
    Json::Value args;
    args["color"] = "#ffffff";
    args["type"] = type;
    args["width"] = 5.0;
    return args;
}

void ToolStateDirect(benchmark::State& state) {
    Board& b = board();
    int type = 0;
    for (auto _ : state) {
        type = 2 - type;
        b.window->onToolSignals(FolioEnum::SourceToolBar, FolioEnum::ActionPen, penArgs(type));
    }
    if (ToolState::instance()->brushType() != (type == 2 ? 3 : 4))
        state.SkipWithError("the tool state did not follow");
}
BENCHMARK(ToolStateDirect)->Unit(benchmark::kMicrosecond);

void PenPress(benchmark::State& state) {
    Board& b = board();
    bool brush = false;
    for (auto _ : state) {
        brush = !brush;
        QWidget* button = brush ? static_cast<QWidget*>(b.bar->brushButton()) : b.bar->penButton();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &down);
    }
    if (ToolState::instance()->brushType() != (brush ? 3 : 4))
        state.SkipWithError("the tool state did not follow");
}
BENCHMARK(PenPress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.info=false;*.debug=false");  // the undo buttons log every paint
    platform::make_dpi_aware();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
