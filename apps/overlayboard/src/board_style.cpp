#include "apps/overlayboard/src/board_style.h"

#include <cmath>

#include "apps/boardshell/screen_metrics.h"

namespace {
float roundToHundredths(double value) {
    return static_cast<float>(std::trunc((value + 0.005) * 100.0)) / 100.0f;
}
}  // namespace

float overlayStyleScale(float k, float logicalWidth) {
    float c = k;
    switch (densityClass(logicalWidth)) {
        case DensityClass::Lower: c = k * 48.0f / 78.0f; break;
        case DensityClass::Middle: c = k * 56.0f / 78.0f; break;
        case DensityClass::Normal: break;
    }
    return roundToHundredths(c);
}

int overlayScaled(float n, float s) { return static_cast<int>(n * s * 100.0f) / 100; }

float overlayPenWidth(float k, float logicalWidth) {
    double factor = 1.5;
    switch (densityClass(logicalWidth)) {
        case DensityClass::Lower: factor = 1.0; break;
        case DensityClass::Middle: factor = 1.2; break;
        case DensityClass::Normal: break;
    }
    return roundToHundredths(k * factor);
}

int overlayEraserSize(float k, float logicalWidth) {
    float base = 40.0f;
    switch (densityClass(logicalWidth)) {
        case DensityClass::Lower: base = 25.0f; break;
        case DensityClass::Middle: base = 30.0f; break;
        case DensityClass::Normal: break;
    }
    return static_cast<int>(k * base);
}

float overlayStyleScale() {
    ScreenMetrics& m = ScreenMetrics::process();
    return overlayStyleScale(m.scale(), m.logicalWidth());
}

float overlayPenWidth() {
    ScreenMetrics& m = ScreenMetrics::process();
    return overlayPenWidth(m.scale(), m.logicalWidth());
}

int overlayEraserSize() {
    ScreenMetrics& m = ScreenMetrics::process();
    return overlayEraserSize(m.scale(), m.logicalWidth());
}

namespace Res {

int Normal::bottomGap() const { return n(21); }
int Normal::packGap() const { return n(24); }
int Normal::margin() const { return n(12); }
int Normal::dragHeight() const { return n(26); }

QString Normal::windowSheet() const {
    return QStringLiteral(
               "QLabel#label_drag{background:#C7C7CD;border-bottom-left-radius:%1px;border-bottom-right-radius:%1px;"
               "font-size:%3px;font-family:Microsoft YaHei;font-weight:bold;color:rgb(149, 149, 149);}"
               "GraphicsView#graphicsView{background:#003A36;border-top-left-radius:%1px;border-top-right-radius:%1px;"
               "border-top-width:%2px;border-left-width:%2px;border-right-width:%2px;border-color:#C7C7CD;"
               "border-style:solid;}")
        .arg(n(10))
        .arg(n(12))
        .arg(n(14));
}

QSize Normal::toolBarSize() const { return QSize(n(198), n(56)); }

QString Normal::toolBarSheet() const {
    return QStringLiteral(
               "QToolBar{border:none;background-color:rgba(0,0,0,0.3);max-width:%1px;max-height:%2px;min-width:%1px;"
               "min-height:%2px;border-radius:%3px;margin:0px;}")
        .arg(n(198))
        .arg(n(56))
        .arg(n(56) / 2);
}

QString Normal::packSheet() const {
    return QStringLiteral("max-width:%1px;max-height:%1px;min-width:%1px;min-height:%1px").arg(n(56));
}
QSize Normal::packSize() const { return QSize(n(56), n(56)); }

QString Normal::colourRowSheet() const {
    return QStringLiteral(
               "QWidget{background:transparent;max-width:%1px;max-height:%2px;min-width:%1px;min-height:%2px}")
        .arg(n(132))
        .arg(n(56));
}
QSize Normal::colourRowSize() const { return QSize(n(132), n(56)); }

QString Normal::eraserSheet() const {
    return QStringLiteral("TextButton{max-width:%1px;max-height:%2px;min-width:%1px;min-height:%2px}")
        .arg(n(65))
        .arg(n(56));
}
QSize Normal::eraserSize() const { return QSize(n(65), n(56)); }

QString Normal::stateButtonSheet() const {
    return QStringLiteral("StateButton{max-width:%1px;max-height:%1px;min-width:%1px;min-height:%1px}").arg(n(48));
}
QSize Normal::stateButtonSize() const { return QSize(n(48), n(48)); }
QSize Normal::iconSize() const { return QSize(n(30), n(30)); }

QString Normal::sideTabSheet() const {
    return QStringLiteral("max-width:%1px;max-height:%2px;min-width:%1px;min-height:%2px").arg(n(43)).arg(n(180));
}
QSize Normal::sideTabSize() const { return QSize(n(43), n(180)); }

QString Normal::separatorSheet() const {
    return QStringLiteral("max-width:1px;max-height:%1px;background:rgba(70, 70, 70, 1);").arg(n(30));
}

Style* instance() {
    static Style* style = new Normal(overlayStyleScale());
    return style;
}

}  // namespace Res

namespace SlidereraserStyle {

QString Normal::frameSheet() const { return QStringLiteral("background:transparent"); }
QSize Normal::frameSize() const { return QSize(n(180), n(56)); }
QString Normal::handleSheet() const {
    return QStringLiteral("QLabel{max-width:%1px;min-width:%1px;max-height:%1px;background-color:transparent;}")
        .arg(n(56));
}
QString Normal::trackSheet() const {
    return QStringLiteral("QLabel{ border-radius:%1px; background-color:rgba(0,0,0,0.3);}").arg(n(28));
}
QSize Normal::trackSize() const { return QSize(n(180), n(56)); }
QSize Normal::handleSize() const { return QSize(n(56), n(56)); }
QSize Normal::handleIconSize() const { return QSize(n(50), n(50)); }
QString Normal::hintSheet() const {
    return QStringLiteral("QLabel{font-size:%1px;font-family:Microsoft YaHei ;background-color: transparent;}")
        .arg(n(16));
}
QSize Normal::hintSize() const { return QSize(n(96), n(17)); }
QPoint Normal::hintPosition() const { return QPoint(n(60), n(14)); }

const Style* instanceOverlay() {
    static const Style* style = new Normal(overlayStyleScale());
    return style;
}

}  // namespace SlidereraserStyle
