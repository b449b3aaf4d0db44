#pragma once
// Message numbers of the window messages a skin window handles in HandleMessage.
// The numbers are those the programs' own messages and logs were designed around.
#include <cstdint>

namespace skinwin {

enum WindowMessage : uint32_t {
  WM_SHOWWINDOW = 0x0018,   // wParam 1 before the window is mapped, 0 after it was hidden
  WM_CLOSE = 0x0010,
  WM_DISPLAYCHANGE = 0x007E,
  WM_NCACTIVATE = 0x0086,   // wParam 1 activated, 0 deactivated
  WM_TIMER = 0x0113,        // wParam timer id
  WM_MOUSEMOVE = 0x0200,    // lParam point
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_USER = 0x0400,
};

// A point packed into lParam: x in the low, y in the high signed 16 bits.
inline intptr_t makePointParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}
inline int pointX(intptr_t lparam) { return static_cast<int16_t>(lparam & 0xffff); }
inline int pointY(intptr_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xffff); }

}  // namespace skinwin
