#pragma once
// The messages the command line and the bus handler send to the focus window
// (platform::MessageTarget::send, lParam 0). The numbers are part of the design:
// other tools and logs know them.
#include <cstdint>

namespace spotlight {

constexpr uint32_t kWmUser = 0x0400;

enum FocusMessage : uint32_t {
  kMsgDelayedExit = kWmUser + 50,       // posted 3 s after a save: end focus mode
  kMsgDraftEntrance = kWmUser + 101,    // wParam 1 show, else hide
  kMsgShareEntrance = kWmUser + 102,    // wParam 1 show, else hide
  kMsgReserved = kWmUser + 103,         // does nothing
  kMsgInteractEntrance = kWmUser + 104, // wParam 0 hides the interaction button
  kMsgShow = kWmUser + 105,             // wParam 1 from the e-book viewer, else the toolbar
  kMsgExit = kWmUser + 106,             // end focus mode
  kMsgClassState = kWmUser + 107,       // wParam 1 a class is running
  kMsgFirstUse = kWmUser + 108,         // wParam 1 shows the guide at the first layout
  kMsgHide = kWmUser + 109,             // hide the window
  kMsgLoginState = kWmUser + 110,       // wParam 1 a teacher is logged in
  kMsgDiscussEntrance = kWmUser + 111,  // wParam 1 show, else hide
};

}  // namespace spotlight
