#pragma once
// The boards' eraser picture as the screen shows it (a blue sleeve over a light
// rubber block, with grey rims), and a wipe through XTEST that checks it lies on
// the pointer at every motion.
#include <cstdint>
#include <string>

#include "testsupport/screen_probe.h"

namespace testsupport {

class XTestInput;

// A pixel of the picture: its sleeve's blue, its rubber's white or light grey or
// its rims' grey. Red ink and the boards' dark pages are none of these.
bool isEraserPixel(std::uint32_t rgb);
// The box of the picture within `reach` of (x, y): of the picture's pixels joined
// to the one nearest the point; empty when none.
ScreenRect eraserPictureNear(const ScreenImage& s, int x, int y, int reach = 200);

// Where a wipe left the picture, at its last motion.
struct WipeSeen {
  std::string offCentre;  // the motions after which it never lay on the pointer
  ScreenRect picture;     // the box of its pixels
  int centreX = 0, centreY = 0;
  int pointerX = 0, pointerY = 0;
};
// Presses at (x, y), moves right by `firstMotion` px, then `steps` times by 2 px.
// After each motion waits, within `boundMs`, until the screen shows the picture
// centred within 2 px of the pointer (a board the scheduler held back catches up
// first), looking only within `page` (the board's page, without its frame and
// whatever lies around it); each motion where it did not is named in `offCentre`
// as " dx,dy@x" (the centre's offset from the pointer, "none" when no picture
// showed). The button stays down.
WipeSeen wipeRight(XTestInput& input, int x, int y, int firstMotion, int steps, const ScreenRect& page,
                   int boundMs);

}  // namespace testsupport
