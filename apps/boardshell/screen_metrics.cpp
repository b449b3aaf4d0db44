#include "apps/boardshell/screen_metrics.h"

#include <cmath>
#include <cstdlib>

#include "platform/qt/display_info.h"

void ScreenMetrics::measure() {
    const platform::DisplayInfo* display = platform::DisplayInfo::instance();
    const float horzRes = static_cast<float>(display->geometry().width());
    const float dpi = static_cast<float>(display->logicalDpiX());
    scale_ = static_cast<float>(static_cast<double>(dpi) / 96.0);
    if (scale_ <= 0.0f)  // a screen reporting no DPI counts as 96
        scale_ = 1.0f;
    logicalWidth_ = horzRes / scale_;
}

float ScreenMetrics::logicalWidth() {
    if (!measured_) {
        if (std::fabs(logicalWidth_ - 0.0f) < 1e-6)
            measure();
        measured_ = true;
    }
    return logicalWidth_;
}

float ScreenMetrics::scale() {
    if (!measured_) {
        if (std::fabs(scale_ - 1.0f) < 1e-6)
            measure();
        measured_ = true;
    }
    return scale_;
}

ScreenMetrics& ScreenMetrics::process() {
    static ScreenMetrics metrics;
    return metrics;
}

namespace {
QRect g_screenRect;
}

QRect screenRect() { return g_screenRect; }
void setScreenRect(const QRect& rect) { g_screenRect = rect; }

DensityClass densityClass(float w) {
    if (w < 1024.0f || std::fabs(static_cast<double>(w - 1024.0f)) < 1e-6)
        return DensityClass::Lower;
    if (1024.0f < w && w < 1500.0f)
        return DensityClass::Middle;
    return DensityClass::Normal;
}

DensityClass processDensity() { return densityClass(ScreenMetrics::process().logicalWidth()); }

WidthClass nearestWidthClass(int w) {
    const int d1 = std::abs(w - 1920);
    const int d2 = std::abs(w - 2560);
    return d1 > d2 ? WidthClass::Hight : WidthClass::Normal;
}

WidthClass processWidthClass() { return nearestWidthClass(screenRect().width()); }

int defaultPenWidth(int w) {
    const float q = static_cast<float>(w - 1080) / 3016.0f;
    if (q < 0.0f)
        return 4;
    return static_cast<int>(4.0f * q + 4.0f);
}

int defaultPenWidth() { return defaultPenWidth(screenRect().width()); }
