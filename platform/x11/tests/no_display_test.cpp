// Offscreen programs and tests run without an X display: every X11 function says no
// and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/x11/global_shortcut.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/x11_desktop_windows.h"

TEST(NoDisplay, EveryX11FunctionFailsQuietly) {
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::bring_window_to_front(0x400001));
  EXPECT_EQ(platform::make_x11_desktop_windows(), nullptr);
  auto shortcut = platform::make_x11_global_shortcut();
  EXPECT_FALSE(shortcut->start("Super+D", [] {}));
  shortcut->stop();
}
