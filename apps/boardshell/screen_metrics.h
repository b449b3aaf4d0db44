#pragma once
// How big the boards draw their bars and pop-ups: the screen measured once
// (logical width and DPI scale), the density class that picks a style object,
// the nearest-width class of the start-up screen and the initial pen width.
// The screen is read through platform::DisplayInfo, so tests install a fake.
#include <QRect>

// Logical width = horizontal pixels / scale; scale = horizontal logical DPI / 96.
// Measured lazily on the first getter call, and only once.
class ScreenMetrics {
 public:
    // Reads the screen and overwrites both values.
    void measure();
    // Each measures first when the object is fresh (the two share one flag).
    float logicalWidth();
    float scale();
    bool measured() const { return measured_; }

    // The board's one process-wide record, read by the density rule.
    static ScreenMetrics& process();

 private:
    float logicalWidth_ = 0.0f;
    float scale_ = 1.0f;
    bool measured_ = false;
};

// The primary screen's geometry as captured at start-up; only its width is used here.
QRect screenRect();
void setScreenRect(const QRect& rect);

enum class DensityClass { Lower, Middle, Normal };
// Up to 1024 logical pixels: Lower; below 1500: Middle; else Normal.
DensityClass densityClass(float logicalWidth);
// The class of the process-wide screen metrics.
DensityClass processDensity();

enum class WidthClass { Normal, Hight };
// The nearer of 1920 (Normal, also on a tie) and 2560 (Hight) pixels.
WidthClass nearestWidthClass(int screenWidthPx);
WidthClass processWidthClass();  // from screenRect()

// The first pen width for a screen of that many pixels (4 up to 1080, growing by
// 4 per 3016 pixels), and for screenRect().
int defaultPenWidth(int screenWidthPx);
int defaultPenWidth();

// A style family's object chosen by the density rule, created once:
//   static Style* instance() { static Style* s = densityInstance<Style, Lower, Middle, Normal>(); return s; }
template <class Base, class Lower, class Middle, class Normal>
Base* densityInstance() {
    switch (processDensity()) {
        case DensityClass::Lower:
            return new Lower;
        case DensityClass::Middle:
            return new Middle;
        case DensityClass::Normal:
            break;
    }
    return new Normal;
}

template <class Base, class Normal, class Hight>
Base* nearestWidthInstance() {
    if (processWidthClass() == WidthClass::Hight)
        return new Hight;
    return new Normal;
}
