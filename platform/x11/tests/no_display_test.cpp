// Offscreen programs and tests run without an X display: every X11 function says no
// and nothing crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/x11/compositor.h"
#include "platform/x11/global_shortcut.h"
#include "platform/x11/input_shape.h"
#include "platform/x11/keep_on_top.h"
#include "platform/x11/user_presses.h"
#include "platform/x11/visible_shape.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/x11_desktop_windows.h"

TEST(NoDisplay, EveryX11FunctionFailsQuietly) {
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::bring_window_to_front(0x400001));
  EXPECT_EQ(platform::make_x11_desktop_windows(), nullptr);
  auto shortcut = platform::make_x11_global_shortcut();
  EXPECT_FALSE(shortcut->start("Super+D", [] {}));
  shortcut->stop();
  EXPECT_FALSE(platform::keep_window_on_top(0x400001));
  EXPECT_FALSE(platform::set_input_pass_through(0x400001, true));
  EXPECT_FALSE(platform::set_input_region(0x400001, {{0, 0, 5, 5}}));
  EXPECT_FALSE(platform::set_visible_region(0x400001, {}));
  EXPECT_FALSE(platform::set_whole_window_visible(0x400001));
  EXPECT_FALSE(platform::compositing_manager_running());
  platform::CompositorWatch watch([](bool) {});
  EXPECT_FALSE(watch.running());
  EXPECT_EQ(platform::watch_user_presses(), nullptr);
}

TEST(RecordingInputShape, TakesTheCallsWhileItLives) {
  {
    platform::RecordingInputShape recorder;
    EXPECT_EQ(recorder.state(7), -1);
    EXPECT_TRUE(platform::set_input_pass_through(7, true));
    EXPECT_TRUE(platform::set_input_pass_through(8, true));
    EXPECT_TRUE(platform::set_input_pass_through(7, false));
    EXPECT_EQ(recorder.state(7), 0);
    EXPECT_EQ(recorder.state(8), 1);
    EXPECT_TRUE(platform::set_input_region(8, {{1, 2, 3, 4}}));
    EXPECT_EQ(recorder.state(8), 1);
    ASSERT_EQ(recorder.calls().size(), 4u);
    EXPECT_EQ(recorder.calls().back(), (platform::RecordingInputShape::Call{8, true, {{1, 2, 3, 4}}}));
  }
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::set_input_pass_through(7, true));  // X again, and none here
}

TEST(RecordingKeepOnTop, TakesTheCallsWhileItLives) {
  {
    platform::RecordingKeepOnTop recorder;
    EXPECT_TRUE(platform::RecordingKeepOnTop::active());
    EXPECT_TRUE(platform::keep_window_on_top(7));
    EXPECT_TRUE(platform::keep_window_on_top(8, 7));
    platform::release_window_from_top(8);
    const std::vector<platform::RecordingKeepOnTop::Call> expected = {{7, 0, true}, {8, 7, true}, {8, 0, false}};
    EXPECT_EQ(recorder.calls(), expected);
  }
  EXPECT_FALSE(platform::RecordingKeepOnTop::active());
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::keep_window_on_top(7, 8));  // X again, and none here
}
