#include "testsupport/toolbar_strip.h"

#include <string>

#include "testsupport/child_process.h"

namespace testsupport {

ScreenWindow toolbarStrip() {
  return frontWindow([](const ScreenWindow& w) { return w.title == kStripTitle; });
}

bool findStripButtons(StripButtons& b, int timeoutMs) {
  const bool found = waitUntil(
      [&] {
        const ScreenWindow w = toolbarStrip();
        if (!w.id) return false;
        const ScreenImage screen = grabScreen();
        b.strip = w.rect;
        b.pen = screen.bounds(kStripPenTip, w.rect);
        b.eraser = screen.bounds(kStripEraserMark, w.rect, 4);
        b.logo = screen.bounds(kStripLogo, w.rect, 4);
        return !b.pen.empty() && !b.eraser.empty();
      },
      timeoutMs);
  if (!found) return false;
  const int pitch = b.eraser.centreX() - b.pen.centreX();
  b.undoX = b.eraser.centreX() + pitch;
  b.undoY = b.eraser.centreY();
  b.moreX = b.undoX + 3 * pitch;
  b.moreY = b.undoY;
  return true;
}

}  // namespace testsupport
