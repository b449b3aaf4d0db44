#include "platform/x11/global_shortcut.h"

#include <gtest/gtest.h>

#include "platform/debug_sink.h"

namespace {

TEST(ShortcutChord, ReadsModifiersAndKey) {
  std::uint16_t mods = 0;
  std::uint32_t sym = 0;
  ASSERT_TRUE(platform::parse_shortcut_chord("Super+D", &mods, &sym));
  EXPECT_EQ(mods, 0x40);  // Mod4
  EXPECT_EQ(sym, 'd');
  ASSERT_TRUE(platform::parse_shortcut_chord("ctrl + alt + F5", &mods, &sym));
  EXPECT_EQ(mods, 0x04 | 0x08);
  EXPECT_EQ(sym, 0xffc2u);
  for (const char* bad : {"", "Super+", "Hyper+D", "Super+Dee", "F25"})
    EXPECT_FALSE(platform::parse_shortcut_chord(bad, &mods, &sym)) << bad;
}

TEST(FakeGlobalShortcut, ActsOncePerPress) {
  platform::FakeGlobalShortcut shortcut;
  int acted = 0;
  ASSERT_TRUE(shortcut.start("Super+D", [&] { ++acted; }));
  shortcut.press();
  shortcut.repeat();
  shortcut.repeat();
  EXPECT_EQ(acted, 1);
  shortcut.release();
  EXPECT_EQ(acted, 1);
  shortcut.press();
  shortcut.release();
  EXPECT_EQ(acted, 2);
  shortcut.stop();
  shortcut.press();
  EXPECT_EQ(acted, 2);
}

TEST(FakeGlobalShortcut, RefusedGrabFailsAndLogs) {
  std::string logged;
  platform::set_debug_sink([&](const std::string& text) { logged += text; });
  platform::FakeGlobalShortcut shortcut;
  shortcut.setRefuseGrab(true);
  EXPECT_FALSE(shortcut.start("Super+D", [] {}));
  EXPECT_FALSE(shortcut.started());
  EXPECT_NE(logged.find("Super+D"), std::string::npos);
  platform::set_debug_sink(nullptr);
}

TEST(ShortcutPressFilter, AutoRepeatPairsShareTheServerTime) {
  platform::ShortcutPressFilter f;
  EXPECT_TRUE(f.press(100));
  f.release(700);
  EXPECT_FALSE(f.press(700));  // repeat: release and press at one time
  EXPECT_FALSE(f.press(740));  // press while held (detectable auto-repeat)
  f.release(900);
  EXPECT_TRUE(f.press(1500));
}

}  // namespace
