#pragma once
// The file and bus side of the focus window's actions: the rectangle cut out of the
// frozen capture ("focus_full.bmp" in the program folder; the desktop save cuts from
// the picture in memory) into a picture, and the messages that hand it on. The window
// does the rest (hiding, toasts, leaving). A cut that fails writes an error line and
// sends no picture message; the flow around it goes on.
#include <QImage>

#include <cstdint>
#include <string>

#include "apps/spotlight/src/spotlight/actions/screenshot_name.h"
#include "apps/spotlight/src/spotlight/focus_geometry.h"

namespace spotlight {

class BusSender;

// <program folder>/focus_full.bmp
std::string captureFilePath(const std::string& programDir);

struct ScreenSize {
  int width = 0;
  int height = 0;
  double dpiX = 96;
  double dpiY = 96;
};

// Cuts the rectangle into a new picture under <program folder>/cache (made when
// missing; also while the zoom is shown, so the board never gets a file that does
// not exist), asks the whiteboard to insert it centred on the screen, then shows
// the toolbar with the select tool. The picture's path ("" when the cut failed).
std::string insertPictureToBoard(BusSender& bus, const std::string& programDir,
                                 const FocusRect& rect, const ScreenSize& screen, uint32_t tick);

// Cuts the rectangle (JPEG quality 20) and sends it to the class as `kind` says
// (ClassSendKind) with a new GUID. False when nothing was sent.
bool sendRectToClass(BusSender& bus, const std::string& programDir, const FocusRect& rect,
                     int kind, uint32_t tick);

struct SavedScreenshot {
  std::string path;  // the name the picture got (also when it was not written)
  bool written = false;
};

// The next desktop picture of `today` (the number advances in `state` whatever
// happens); while zoomed nothing is cut, else the rectangle of the capture as the
// window holds it (a null one: nothing written) is written with JPEG quality 50. The
// caller stores `state` and shows the outcome.
SavedScreenshot saveRectToDesktop(const QImage& capture, const std::string& desktop,
                                  const std::string& today, ShotState& state,
                                  const FocusRect& rect, bool zoomed);

}  // namespace spotlight
