#pragma once

namespace platform {

// The suite's programs scale themselves: they take the screen's logical DPI (Xft.dpi
// where the desktop sets it, else the X screen's own) and size their windows, bars
// and strokes from it, in the X server's own pixels. This call has Qt leave those
// pixels alone, whatever scaling the desktop asks of every Qt program: Qt's high-DPI
// scaling is turned off, so QT_AUTO_SCREEN_SCALE_FACTOR, QT_ENABLE_HIGHDPI_SCALING
// and QT_SCREEN_SCALE_FACTORS count for nothing, and the global factors Qt would
// still apply (QT_SCALE_FACTOR and the older QT_DEVICE_PIXEL_RATIO) are taken out of
// the environment while the application object is made and put back once it exists:
// the programs this one starts, and the documents it opens, keep the desktop's
// scaling (the suite's own programs call this themselves).
//
// Call before the application object is made and before the program starts a thread
// that reads the environment. True when Qt's scaling is off for this process: always
// when called before the application object exists; afterwards nothing can change,
// and it is true only when an earlier call made it so.
bool make_dpi_aware();

}  // namespace platform
