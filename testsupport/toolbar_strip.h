#pragma once
// The toolbar's strip as the screen shows it, for tests that tap its buttons like a
// user: its window and where its pen, eraser and undo buttons are, found by their
// colours on a root grab.
#include <cstdint>

#include "testsupport/screen_probe.h"

namespace testsupport {

// The strip's window title.
inline constexpr char kStripTitle[] = "sceneToolbar";
// What the strip shows: its white panel, the pen's red tip and the eraser's pink.
// The pen dialog's palette starts with the same red.
inline constexpr std::uint32_t kStripPanel = 0xffffff;
inline constexpr std::uint32_t kStripPenTip = 0xff1c1c;
inline constexpr std::uint32_t kStripEraserMark = 0xee8888;

// The logo button's blue, and the dialog icons a script taps, each in a colour of its
// own: the logo menu's desktop entry, the more dialog's redo and writing board. The
// presentation button's screen (the whiteboard button is its right neighbour), and
// the blue line of the whiteboard icon, which the logo menu shows left of its desktop.
inline constexpr std::uint32_t kStripLogo = 0x1b6ef3;
inline constexpr std::uint32_t kStripPpt = 0xe8623a;
inline constexpr std::uint32_t kWhiteboardLine = 0x2f7cf6;
inline constexpr std::uint32_t kLogoDesktop = 0x2b9e8f;
inline constexpr std::uint32_t kMoreRedo = 0xc2410c;
inline constexpr std::uint32_t kMoreSlideBoard = 0x6d28d9;

// The front-most viewable strip window; id 0 when it is not shown.
ScreenWindow toolbarStrip();

// Where the strip's buttons show: the pen by its red tip, the eraser by its pink;
// the undo button is the eraser's right neighbour, one button pitch along. The logo
// shows by its blue (empty while it fades, in class); "more" is three pitches after
// undo.
struct StripButtons {
  ScreenRect strip, pen, eraser, logo;
  int undoX = 0, undoY = 0;
  int moreX = 0, moreY = 0;
};
// Waits up to `timeoutMs` until the strip shows its pen and eraser; false if not.
bool findStripButtons(StripButtons& buttons, int timeoutMs);

}  // namespace testsupport
