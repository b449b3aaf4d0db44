// Skin windows on a private X desktop (Xvfb, openbox): the class name other programs
// look for, the top-most state, and the gallery of notices over a focused full-screen
// window, read back from the screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <set>

#include "apps/spotlight/skinwin/skin_window.h"
#include "apps/spotlight/tests/skin_test_util.h"
#include "platform/x11/window_ops.h"
#include "testsupport/child_process.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

namespace {

class ClassWindow : public skinwin::SkinWindow {
 public:
  QString GetWindowClassName() const override { return QStringLiteral("SpotlightWnd"); }
  QString GetSkinFile() const override { return QStringLiteral("plain.xml"); }
};

TEST(SkinWindowOnX, ClassNameAndTopMostStateReadBack) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  auto& app = spotlight_test::app();
  ASSERT_EQ(app.platformName(), "xcb");
  spotlight_test::SkinDir dir;
  dir.write("plain.xml", "<Window size='300,200'><Control bkcolor='#FF00FF00'/></Window>");

  ClassWindow w;
  skinwin::CreateParams params;
  params.title = QStringLiteral("SolvantaVexa-聚焦");
  ASSERT_TRUE(w.Create(params));
  w.SetTopMost(true);
  w.ShowWindow();
  testsupport::ScreenWindow found;
  ASSERT_TRUE(spotlight_test::pumpUntil([&] {
    found = testsupport::frontWindow([](const testsupport::ScreenWindow& s) {
      return s.className == "SpotlightWnd";
    });
    return found.id != 0 && found.viewable;
  }, 5000)) << [] {
    std::string all;
    for (const auto& s : testsupport::screenWindows()) all += s.className + "/" + s.title + " ";
    return all;
  }();
  EXPECT_EQ(found.title, "SolvantaVexa-聚焦");
  EXPECT_EQ(found.id, w.winId());
  EXPECT_TRUE(spotlight_test::pumpUntil([&] { return platform::window_is_above(w.winId()); }));
  w.SetTopMost(false);
  EXPECT_TRUE(spotlight_test::pumpUntil([&] { return !platform::window_is_above(w.winId()); }));
  // Hidden and shown again, the window keeps what was asked last.
  w.hide();
  w.SetTopMost(true);
  w.ShowWindow();
  EXPECT_TRUE(spotlight_test::pumpUntil([&] { return platform::window_is_above(w.winId()); }));
}

// Where the glyphs of a line of text lie: one cell per character; a font without the
// characters draws the same box for each, a CJK font draws them apart.
int distinctGlyphs(const testsupport::ScreenImage& shot, std::uint32_t colour,
                   const testsupport::ScreenRect& area, int characters) {
  const testsupport::ScreenRect ink = shot.bounds(colour, area, 60);
  if (ink.empty()) return 0;
  std::set<int> counts;
  const int cell = ink.width / characters;
  for (int i = 0; i < characters; ++i) {
    testsupport::ScreenRect r{ink.x + i * cell, ink.y, cell, ink.height};
    counts.insert(shot.count(colour, r, 60));
  }
  return static_cast<int>(counts.size());
}

TEST(GalleryOnX, NoticesShowAboveTheFocusedFullScreenWindowWithChineseGlyphs) {
  testsupport::XSession session;
  ASSERT_TRUE(session.start()) << session.error();
  const std::string out = testsupport::outputDir() + "/gallery";
  QDir(QString::fromStdString(out)).removeRecursively();
  QDir().mkpath(QString::fromStdString(out));
  QFile::remove(QString::fromStdString(out + ".log"));
  testsupport::ChildProcess gallery;
  ASSERT_TRUE(gallery.start(GALLERY_PATH, {"--skin", SPOTLIGHT_SKIN_DIR, "--out", out, "--hold", "600"},
                            out + ".log"));
  auto shown = [&](const std::string& scene) {
    return testsupport::waitUntil(
        [&] { return gallery.output().find(scene + "\n") != std::string::npos; }, 8000);
  };

  ASSERT_TRUE(shown("toast-success")) << gallery.output();
  testsupport::ScreenImage shot = testsupport::grabScreen();
  ASSERT_EQ(shot.width, 1920);
  // The backdrop fills the screen; the toast (320x60 at the middle of the work area)
  // lies above it.
  EXPECT_TRUE(shot.near(100, 100, 0x2E5E8C, 8));
  const testsupport::ScreenRect toastArea{700, 500, 520, 140};
  const testsupport::ScreenRect toast = shot.bounds(0x303540, toastArea, 12);
  EXPECT_EQ(toast.width, 320);
  EXPECT_EQ(toast.x, 800);
  EXPECT_GT(shot.count(0x2BB673, toastArea, 30), 100);  // the success icon

  ASSERT_TRUE(shown("msgbox")) << gallery.output();
  shot = testsupport::grabScreen();
  const testsupport::ScreenRect box = shot.bounds(0xFFFFFF, {0, 0, 1920, 1080}, 0);
  EXPECT_EQ(box.width, 576);
  EXPECT_EQ(box.height, 280 - 56);  // below the title bar
  // "您当前未开始上课，互动相关功能": 15 full-width characters.
  const testsupport::ScreenRect firstLine{box.x, box.y, box.width, 90};
  EXPECT_GE(distinctGlyphs(shot, 0x1A1A1A, firstLine, 15), 8);
  shot.savePpm(out + "/msgbox-grab.ppm");

  EXPECT_EQ(gallery.waitExit(10000), 0) << gallery.output();
  for (const char* scene : {"toast-success", "toast-error", "toast-info", "msgbox"})
    EXPECT_FALSE(QImage(QString::fromStdString(out + "/" + scene + ".png")).isNull()) << scene;
}

}  // namespace
