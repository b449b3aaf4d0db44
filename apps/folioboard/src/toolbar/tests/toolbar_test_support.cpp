#include "apps/folioboard/src/toolbar/tests/toolbar_test_support.h"

#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include "apps/folioboard/src/toolbar/bar_styles.h"
#include "platform/qt/display_info.h"
#include <QFile>

QRect testScreen() { return QRect(0, 0, 1920, 1080); }

namespace {

// Pins the process-wide style objects to the test screen.
class StyleEnvironment : public ::testing::Environment {
 public:
    void SetUp() override {
        platform::DisplayInfo::install(&screen_);
        qRegisterMetaType<const QObject*>("const QObject*");
        FolioBoardStyle::instance()->barSize();
        LeftToolBarStyle::instance()->barSize();
        RightToolBarStyle::instance()->barSize();
        ThumbnailItemStyle::instance()->itemSize();
    }
    void TearDown() override { platform::DisplayInfo::install(nullptr); }

 private:
    platform::FakeDisplayInfo screen_{testScreen(), 96};
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new StyleEnvironment);

}  // namespace

QString writeGradientIcon(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("gradient.svg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
        "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
        "</linearGradient></defs>"
        "<g><path fill=\"url(#g)\" d=\"M0 0h10v10H0z\"/></g></svg>");
    return path;
}

bool near(QColor pixel, QColor colour, int tolerance) {
    return std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
           std::abs(pixel.blue() - colour.blue()) <= tolerance && std::abs(pixel.alpha() - colour.alpha()) <= tolerance;
}

RowSpan rowsWith(const QImage& image, QColor colour, int tolerance) {
    RowSpan span;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour, tolerance)) {
                if (span.first < 0)
                    span.first = y;
                span.last = y;
                break;
            }
        }
    }
    return span;
}

namespace {
std::mutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_messages.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}
}  // namespace

WarningRecorder::WarningRecorder() { g_previous = qInstallMessageHandler(record); }

WarningRecorder::~WarningRecorder() { qInstallMessageHandler(g_previous); }

QStringList WarningRecorder::messages() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_messages;
}

void WarningRecorder::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.clear();
}
