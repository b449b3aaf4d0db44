// The share dialog's pop-ups, each against a baseline measured in the same run:
// - CreateQr/N: a QR code bitmap of a link of N characters (encode, paint, BMP
//   write), against BlankBmp/N: a white picture of the same size written as BMP.
// - TipsToFirstPaint: Tips::show (a toast inside a window) until the toast's
//   first paint, against WidgetToFirstPaint: a plain label shown alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include "apps/folioboard/src/share/tips.h"
#include "common/qt/qr_utils.h"
#include "platform/qt/dpi_awareness.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string link(int length) {
    std::string text = "https://share.example.org/s/";
    while (static_cast<int>(text.size()) < length)
        text += static_cast<char>('a' + text.size() % 26);
    return text.substr(0, static_cast<size_t>(length));
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void CreateQr(benchmark::State& state) {
    const std::string text = link(static_cast<int>(state.range(0)));
    const std::string path = folder().filePath("code.bmp").toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(QRUtils::createQR(text.c_str(), path.c_str()));
    state.counters["pixels"] = QImage(QString::fromStdString(path)).width();
}
BENCHMARK(CreateQr)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same size as the code of that length, measured first.
void BlankBmp(benchmark::State& state) {
    const std::string text = link(static_cast<int>(state.range(0)));
    const QString path = folder().filePath("blank.bmp");
    QRUtils::createQR(text.c_str(), path.toUtf8().constData());
    const int side = QImage(path).width();
    for (auto _ : state) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.save(path, "BMP"));
    }
    state.counters["pixels"] = side;
}
BENCHMARK(BlankBmp)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Counts the paints of the widget it watches.
class PaintWatch : public QObject {
 public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

template <typename Show>
void toFirstPaint(benchmark::State& state, Show show) {
    QWidget window;
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        PaintWatch watch;
        const auto start = Clock::now();
        QWidget* shown = show(&window, &watch);
        while (!watch.painted)
            QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        delete shown;
        QApplication::processEvents();
    }
}

void TipsToFirstPaint(benchmark::State& state) {
    toFirstPaint(state, [](QWidget* window, PaintWatch* watch) -> QWidget* {
        Tips* tip = Tips::show(window, QStringLiteral("网络异常,请检查网络后重试!"), 3000);
        tip->installEventFilter(watch);
        return tip;
    });
}
BENCHMARK(TipsToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void WidgetToFirstPaint(benchmark::State& state) {
    toFirstPaint(state, [](QWidget* window, PaintWatch* watch) -> QWidget* {
        auto* label = new QLabel(QStringLiteral("网络异常,请检查网络后重试!"), window);
        label->installEventFilter(watch);
        label->adjustSize();
        label->show();
        return label;
    });
}
BENCHMARK(WidgetToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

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
