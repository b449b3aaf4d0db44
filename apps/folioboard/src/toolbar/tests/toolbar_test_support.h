#pragma once
// What the bar tests share: the application object, a temporary gradient
// icon, pixel probes and a recorder of Qt warnings.
#include <QColor>
#include <QRect>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Creates the application object once per program (offscreen); the board
// core's test fixture provides it.
void ensureApplication();

// The screen the bars' process-wide style objects are made for: 1920 x 1080 at
// 96 DPI (the Normal class, scale 1), installed before any test runs.
QRect testScreen();

// A square icon whose one path fills the whole view box with a vertical
// gradient from red (top) to blue (bottom); the file lives as long as `dir`.
QString writeGradientIcon(const QTemporaryDir& dir);

// Whether the pixel is `colour` within `tolerance` per channel.
bool near(QColor pixel, QColor colour, int tolerance = 8);

// The rows of `image` holding a pixel near `colour`: first and last (-1 when none).
struct RowSpan {
    int first = -1, last = -1;
};
RowSpan rowsWith(const QImage& image, QColor colour, int tolerance = 8);

// Records every warning and critical message while it lives.
class WarningRecorder {
 public:
    WarningRecorder();
    ~WarningRecorder();
    QStringList messages() const;
    void clear();
};
