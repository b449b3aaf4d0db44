// The toolbar program's own windows on a real X desktop (Xvfb with openbox, with and
// without the compositor) under a real broker: where the strip and its fold tab sit,
// whom the strip belongs to, the pen dialog as the user sees it, and all three above
// a focused window that covers the screen; the logo and more dialogs above their
// buttons.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/desktop_windows.h"
#include "platform/x11/tests/child_window.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/screen_watch.h"
#include "testsupport/toolbar_strip.h"
#include "testsupport/x_session.h"
#include "testsupport/suite_layout.h"

namespace kbusd_test {
namespace {

using testsupport::ScreenRect;
using testsupport::ScreenWindow;
using testsupport::waitUntil;

// The bound of every wait: met at once here, kept wide for the sanitizer builds.
constexpr int kBound = 10000;

// What the window list leaves out: whom a window belongs to, and the work area.
class XLook {
 public:
  XLook() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XLook() { xcb_disconnect(c_); }
  xcb_connection_t* get() const { return c_; }

  // WM_TRANSIENT_FOR; 0 when unset.
  std::uint64_t owner(std::uint64_t w) {
    const std::string v = property(static_cast<xcb_window_t>(w), XCB_ATOM_WM_TRANSIENT_FOR);
    return v.size() == 4 ? *reinterpret_cast<const std::uint32_t*>(v.data()) : 0;
  }

  // The area the window manager leaves to windows; all zero when unknown.
  ScreenRect workArea() {
    const std::string v = property(root_, x11test::atom(c_, "_NET_WORKAREA"));
    if (v.size() < 16) return {};
    const auto* p = reinterpret_cast<const std::uint32_t*>(v.data());
    return {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]), static_cast<int>(p[3])};
  }

 private:
  std::string property(xcb_window_t w, xcb_atom_t name) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string value;
    if (r) value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                        static_cast<std::size_t>(xcb_get_property_value_length(r)));  // bytes
    std::free(r);
    return value;
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
};

// The toolbar's window with this title.
ScreenWindow titled(const std::string& title) {
  for (const ScreenWindow& w : testsupport::screenWindows())
    if (w.className == "classbar" && w.title == title) return w;
  return {};
}

struct Screen {
  const char* name;
  int width, height;
  bool compositor;
  int stripHeight;  // the strip's height by the screen's width, at 96 dpi
};

// The toolbar started on a desktop of the screen that screen() names.
class ToolbarDesktopTest : public BrokerTest {
 protected:
  virtual Screen screen() const = 0;

  void SetUp() override {
    testsupport::XSessionOptions options;
    options.width = screen().width;
    options.height = screen().height;
    options.compositor = screen().compositor;
    ASSERT_TRUE(session.start(options)) << session.error();
    look = std::make_unique<XLook>();
    BrokerTest::SetUp();
    // A folder per test and screen: the tests may run at the same time.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    test = test.substr(0, test.find('/'));
    out = testsupport::outputDir() + "/" + screen().name + "/" + test;
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const std::string folder = home.path() + "/suite/classbar/bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/config")));
    testsupport::copyProgram(CLASSBAR_PATH, folder);
    std::ofstream(folder + "/config/config.xml") << clientConfigXml("toolbar");
    ASSERT_TRUE(classbar.start(folder + "/classbar", {}, out + "/classbar-" + test + ".log", home.path()));
  }
  void TearDown() override {
    // SIGTERM is an orderly end: status 0, and under the address sanitizer no leak
    // report (which would end it with another status).
    classbar.signal(SIGTERM);
    const int status = classbar.waitExit(5000 * testsupport::kSanitizerSlowdown);
    EXPECT_EQ(status, 0) << "the toolbar's end on SIGTERM, see " << classbar.outFile();
    if (status < 0) classbar.kill();
    BrokerTest::TearDown();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  // A click of the strip's pen button: the third button of the strip, whose buttons
  // are 56 px squares 2 px apart behind an 8 px shadow and 8 px of padding, all scaled
  // with the strip's height.
  bool clickPen(const ScreenRect& strip) { return clickButton(strip, 2); }
  // The strip's button at `index` (0 the logo; 5 interaction, 6 subject).
  bool clickButton(const ScreenRect& strip, int index) {
    const double s = (screen().stripHeight - 8) / 64.0;
    const int x = strip.x + static_cast<int>(8 + 8 * s + index * 58 * s + 28 * s);
    const int y = strip.y + 4 + static_cast<int>(32 * s);
    return testsupport::runTool("xdotool", {"mousemove", std::to_string(x), std::to_string(y),
                                            "click", "1"}) == 0;
  }

  // The home application's word that the teacher's subject changed, until the toolbar
  // has read it.
  bool announceSubject(const std::string& phaseCode, const std::string& subject) {
    using namespace kbusd_test;
    RawClient peer;
    if (!peerLogin(peer, port(), "home")) return false;
    const std::string word = "{\"directives\":\"userUpdatePhaseAndSubject\",\"arg\":{\"phaseCode\":\"" +
                             phaseCode + "\",\"phaseName\":\"\",\"subjectCode\":\"\",\"subjectName\":\"" +
                             subject + "\"}}";
    const std::string body = pbField(1, pbHead("100", "home")) + pbField(2, "home") + pbField(3, word);
    for (int i = 0; i < 10; ++i) {
      if (!peer.publish("shared-bussiness-0", body)) return false;
      if (waitUntil([&] { return classbar.output().find("userUpdatePhaseAndSubject") != std::string::npos; }, 1000))
        return true;
    }
    return false;
  }

  // The strip with its open dialog `d` above it, as the screen shows it.
  bool saveWithDialog(const ScreenRect& s, const ScreenRect& d, const std::string& file) {
    const testsupport::ScreenImage screen = testsupport::grabScreen();
    if (screen.empty()) return false;
    const int left = std::min(s.x, d.x), top = d.y;
    QImage picture(std::max(s.x + s.width, d.x + d.width) - left, s.y + s.height - top, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, screen.at(left + x, top + y));
    return picture.save(QString::fromStdString(out + "/" + file));
  }

  // The shown window the strip owns other than its fold tab: its open dialog.
  ScreenWindow dialogOf(std::uint64_t strip) {
    for (const ScreenWindow& w : testsupport::screenWindows())
      if (w.viewable && w.className == "classbar" && w.title != "topWindow" && look->owner(w.id) == strip)
        return w;
    return {};
  }

  int stackIndex(std::uint64_t w) { return x11test::serverStackIndex(look->get(), static_cast<xcb_window_t>(w)); }

  testsupport::XSession session;
  testsupport::ChildProcess classbar;
  std::string out;
  std::unique_ptr<XLook> look;  // on the session's display
};

class ToolbarWindowsTest : public ToolbarDesktopTest, public ::testing::WithParamInterface<Screen> {
 protected:
  Screen screen() const override { return GetParam(); }
};

// Dark title text (#333 on white) in the top-left band of a dialog at `d`: columns
// with dark pixels group into glyph runs, at least one a character; the runs must not
// all be the same (a missing font draws the same box for every character).
::testing::AssertionResult titleRendered(const testsupport::ScreenImage& screen, const ScreenRect& d,
                                         double scale) {
  const int x0 = d.x + 6, y0 = d.y + 6 + static_cast<int>(6 * scale);
  const int w = static_cast<int>(120 * scale), h = static_cast<int>(22 * scale);
  std::vector<int> runs;
  bool inRun = false;
  for (int x = x0; x < x0 + w; ++x) {
    int dark = 0;
    for (int y = y0; y < y0 + h; ++y) dark += screen.near(x, y, 0x333333, 0x50) ? 1 : 0;
    if (dark && !inRun) runs.push_back(0);
    if (dark) runs.back() += dark;
    inRun = dark > 0;
  }
  if (runs.size() < 4) return ::testing::AssertionFailure() << runs.size() << " glyph runs in the title";
  for (int r : runs)
    if (r != runs.front()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "every glyph of the title is the same";
}

TEST_P(ToolbarWindowsTest, StripPlacedOwnedAndAboveAFocusedFullScreenWindow) {
  std::filesystem::remove(out + "/pen-dialog.png");
  ScreenWindow strip, tab;
  ASSERT_TRUE(waitUntil([&] {
    strip = titled("sceneToolbar");
    tab = titled("topWindow");
    return strip.viewable && tab.viewable;
  })) << classbar.output();

  // Bottom centre of the work area, with its height; the fold tab centred on it. The
  // program scales the strip to the screen once it is shown: the place settles.
  const ScreenRect area = look->workArea();
  ASSERT_GT(area.height, 0);
  ScreenRect s, t;
  auto placed = [&] {
    s = testsupport::windowRect(strip.id);
    t = testsupport::windowRect(tab.id);
    return s.height == GetParam().stripHeight && std::abs(2 * s.x + s.width - (2 * area.x + area.width)) <= 1 &&
           s.y + s.height == area.y + area.height &&
           std::abs(2 * t.x + t.width - (2 * s.x + s.width)) <= 1 && t.y + t.height == s.y;
  };
  EXPECT_TRUE(waitUntil(placed, kBound)) << "strip " << s.x << "," << s.y << " " << s.width << "x" << s.height
                                       << ", tab " << t.x << "," << t.y << " " << t.width << "x" << t.height;

  // The strip's shadow margin shows what lies below with a compositor; without one
  // (where its transparent pixels would show black) the strip is drawn opaque.
  testsupport::ScreenImage screen;
  EXPECT_TRUE(waitUntil([&] {
    screen = testsupport::grabScreen();
    return !screen.empty() && !screen.near(s.x + 2, s.centreY(), 0x000000, 24) &&
           !screen.near(s.x + s.width - 3, s.y + 2, 0x000000, 24);
  }, kBound)) << std::hex << screen.at(s.x + 2, s.centreY());

  // Once shown, the strip belongs to the drawing window.
  // The drawing window is kept on top as well, out of the window manager's list.
  auto desktop = platform::make_x11_desktop_windows();
  ASSERT_TRUE(desktop);
  std::uint64_t drawing = 0;
  ASSERT_TRUE(waitUntil([&] { return (drawing = titled("DrawWindow").id) != 0; }, kBound));
  EXPECT_TRUE(waitUntil([&] { return look->owner(strip.id) == drawing; }, kBound));

  // The pen: selected by the first press, its dialog opened by the second.
  const double scale = (GetParam().stripHeight - 8) / 64.0;
  ASSERT_TRUE(clickPen(s));
  ASSERT_TRUE(waitUntil([&] { return classbar.output().find("cid=btnPen") != std::string::npos; }, kBound));
  // The drawing layer now takes the pen over the whole screen: strip and tab above it.
  EXPECT_TRUE(waitUntil([&] {
    const int layer = stackIndex(drawing);
    return layer >= 0 && stackIndex(strip.id) > layer && stackIndex(tab.id) > layer;
  }, kBound));
  ASSERT_TRUE(clickPen(s));
  ScreenWindow dialog;
  ASSERT_TRUE(waitUntil([&] { return (dialog = dialogOf(strip.id)).id != 0; }, kBound)) << classbar.output();
  const ScreenRect d = dialog.rect;
  EXPECT_EQ(d.y + d.height, t.y);  // above the tab
  ASSERT_TRUE(waitUntil([&] {
    screen = testsupport::grabScreen();
    return !screen.empty() && titleRendered(screen, d, scale);
  }, kBound)) << titleRendered(screen, d, scale);
  // The strip with its dialog, as the user sees it.
  const int left = std::min(s.x, d.x), top = d.y;
  QImage picture(std::max(s.x + s.width, d.x + d.width) - left, s.y + s.height - top, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, screen.at(left + x, top + y));
  EXPECT_TRUE(picture.save(QString::fromStdString(out + "/pen-dialog.png")));

  // The interaction dialog and the math teacher's subject page, above their buttons.
  for (const auto& open : {std::make_pair(5, "interaction-dialog.png"), std::make_pair(6, "subject-math.png")}) {
    if (open.first == 6) {
      ASSERT_TRUE(announceSubject("04", "数学")) << classbar.output();
    }
    const std::uint64_t before = dialogOf(strip.id).id;
    ASSERT_TRUE(clickButton(s, open.first));
    ScreenWindow opened;
    ASSERT_TRUE(waitUntil([&] {
      opened = dialogOf(strip.id);
      return opened.id != 0 && opened.id != before;
    }, kBound)) << open.second << classbar.output();
    EXPECT_EQ(opened.rect.y + opened.rect.height, t.y) << open.second;
    EXPECT_TRUE(waitUntil([&] {
      const auto shot = testsupport::grabScreen();
      return !shot.empty() && shot.near(opened.rect.centreX(), opened.rect.y + opened.rect.height - 12, 0xffffff, 8);
    }, kBound)) << open.second;
    EXPECT_TRUE(saveWithDialog(s, opened.rect, open.second));
  }

  // A focused window covering the screen: the strip and its tab stay above it (the
  // dialog closes as it loses the focus), and a dialog opened then comes above it too.
  x11test::ChildWindow full;
  ASSERT_NE(full.start("FullClass", "full", "fullscreen"), 0u);
  ASSERT_TRUE(waitUntil([&] { return desktop->activeWindow() == full.id(); }, kBound));
  EXPECT_TRUE(waitUntil([&] {
    const int f = stackIndex(full.id());
    return f >= 0 && stackIndex(strip.id) > f && stackIndex(tab.id) > f;
  }, kBound));
  EXPECT_TRUE(waitUntil([&] { return dialogOf(strip.id).id == 0; }, kBound));
  ASSERT_TRUE(clickPen(s));
  EXPECT_TRUE(waitUntil([&] {
    const ScreenWindow open = dialogOf(strip.id);
    return open.id && stackIndex(open.id) > stackIndex(full.id()) &&
           stackIndex(open.id) > stackIndex(strip.id);
  }, kBound));
}

// The logo and more dialogs, opened over a focused window that covers the screen:
// each sits right above the fold tab, centred on its button as far as the screen
// shows it (or against the screen's
// edge), above that window, showing its icons; pictures as the user sees them.
TEST_P(ToolbarWindowsTest, LogoAndMoreDialogsAboveTheirButtons) {
  ScreenWindow strip, tab;
  ASSERT_TRUE(waitUntil([&] {
    strip = titled("sceneToolbar");
    tab = titled("topWindow");
    return strip.viewable && tab.viewable &&
           testsupport::windowRect(strip.id).height == GetParam().stripHeight;
  }, kBound)) << classbar.output();
  x11test::ChildWindow full;
  ASSERT_NE(full.start("FullClass", "full", "fullscreen"), 0u);
  auto desktop = platform::make_x11_desktop_windows();
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(waitUntil([&] { return desktop->activeWindow() == full.id(); }, kBound));
  // Over a full-screen window the strip moves to the screen's bottom centre: its
  // buttons are found once it is there.
  testsupport::StripButtons b;
  ScreenRect s, t;
  ASSERT_TRUE(waitUntil([&] {
    s = testsupport::windowRect(strip.id);
    t = testsupport::windowRect(tab.id);
    return std::abs(2 * s.x + s.width - GetParam().width) <= 1 && s.y + s.height == GetParam().height &&
           t.y + t.height == s.y && testsupport::findStripButtons(b, kBound) && !b.logo.empty() &&
           b.logo.x > s.x && b.moreX < s.x + s.width;
  }, kBound)) << "strip " << s.x << "," << s.y << " " << s.width << "x" << s.height;

  struct Case {
    const char* picture;
    int x, y;             // the button
    std::uint32_t shows;  // an icon of the dialog
  };
  const Case cases[] = {{"logo-dialog.png", b.logo.centreX(), b.logo.centreY(), testsupport::kLogoDesktop},
                        {"more-dialog.png", b.moreX, b.moreY, testsupport::kMoreRedo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    std::filesystem::remove(out + "/" + c.picture);
    std::filesystem::remove(out + "/failed-" + c.picture);
    ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"}), 0);
    ScreenWindow dialog;
    testsupport::ScreenImage screen;
    const bool open = waitUntil([&] {
      dialog = dialogOf(strip.id);
      if (!dialog.id) return false;
      screen = testsupport::grabScreen();
      return screen.count(c.shows, dialog.rect) > 20;
    }, kBound);
    if (!open) {
      const testsupport::ScreenImage all = testsupport::grabScreen();
      QImage shot(all.width, all.height, QImage::Format_RGB32);
      for (int y = 0; y < all.height; ++y)
        for (int x = 0; x < all.width; ++x) shot.setPixel(x, y, all.at(x, y));
      shot.save(QString::fromStdString(out + "/failed-" + c.picture));
    }
    const testsupport::ScreenImage now = testsupport::grabScreen();
    ASSERT_TRUE(open) << "dialog " << dialog.id << " at " << dialog.rect.x << "," << dialog.rect.y << " "
                      << dialog.rect.width << "x" << dialog.rect.height << " shows "
                      << now.count(c.shows, dialog.rect) << " icon pixels ("
                      << now.count(c.shows, {0, 0, now.width, now.height}) << " on the screen), button at "
                      << c.x << "," << c.y << "; strip " << s.x << "+" << s.width << " pen " << b.pen.x << "+"
                      << b.pen.width << " eraser " << b.eraser.x << "+" << b.eraser.width << " logo "
                      << b.logo.x << "+" << b.logo.width << "\n"
                      << classbar.output();
    const ScreenRect d = dialog.rect;
    EXPECT_EQ(d.y + d.height, t.y);
    EXPECT_TRUE(std::abs(2 * d.x + d.width - 2 * c.x) <= 8 || d.x == 0 ||
                d.x + d.width == GetParam().width)
        << "dialog " << d.x << "+" << d.width << ", button at " << c.x;
    EXPECT_TRUE(waitUntil([&] { return stackIndex(dialog.id) > stackIndex(full.id()); }, kBound));
    const int left = std::min(s.x, d.x), top = d.y;
    QImage picture(std::max(s.x + s.width, d.x + d.width) - left, s.y + s.height - top, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, screen.at(left + x, top + y));
    EXPECT_TRUE(picture.save(QString::fromStdString(out + "/" + c.picture)));
    // A click on the window below takes the focus: the dialog closes.
    ASSERT_EQ(testsupport::runTool("xdotool", {"mousemove", "10", "10", "click", "1"}), 0);
    ASSERT_TRUE(waitUntil([&] { return dialogOf(strip.id).id == 0; }, kBound));
  }
}

// The compositor of a lesson: none, one from the start, one that starts after the
// toolbar, one that ends while it runs.
struct Compositing {
  const char* name;
  bool atStart;
  enum { kStays, kStarts, kEnds } change;
};

class CompositorChangeTest : public ToolbarDesktopTest, public ::testing::WithParamInterface<Compositing> {
 protected:
  Screen screen() const override { return {GetParam().name, 1920, 1080, GetParam().atStart, 72}; }
};

// While the compositor comes or goes, the strip, its fold tab and the dialog open
// meanwhile show a black frame for a frame or two at most; a second later none: with
// a compositor their shadow lies over the desktop, without one they are square and
// white. The dialog stays open throughout.
TEST_P(CompositorChangeTest, TheStripAndAnOpenDialogShowNoBlackFrame) {
  constexpr std::uint32_t kDesktop = 0x3c7dc4;
  ASSERT_TRUE(session.paintDesktop(kDesktop));
  ScreenWindow strip, tab;
  ASSERT_TRUE(waitUntil([&] {
    strip = titled("sceneToolbar");
    tab = titled("topWindow");
    return strip.viewable && tab.viewable && testsupport::windowRect(strip.id).height == screen().stripHeight;
  }, kBound)) << classbar.output();
  const ScreenRect area = look->workArea();
  ScreenRect s;
  ASSERT_TRUE(waitUntil([&] {
    s = testsupport::windowRect(strip.id);
    return s.y + s.height == area.y + area.height;
  }, kBound));
  ASSERT_TRUE(clickButton(s, 0));  // the logo dialog
  ScreenWindow dialog;
  ASSERT_TRUE(waitUntil([&] {
    dialog = dialogOf(strip.id);
    return dialog.id && testsupport::grabScreen().near(dialog.rect.centreX(),
                                                       dialog.rect.y + dialog.rect.height - 12, 0xffffff, 8);
  }, kBound)) << classbar.output();
  const ScreenRect t = testsupport::windowRect(tab.id), d = testsupport::windowRect(dialog.id);

  // Margins: 8 px around the strip's panel, 6 around the dialog's.
  auto blackFrames = [&](const testsupport::ScreenImage& strip, const testsupport::ScreenImage& tab,
                         const testsupport::ScreenImage& dialog) {
    return std::vector<int>{testsupport::blackAlongTheEdges(strip, s, 8), testsupport::blackAlongTheEdges(tab, t, 3),
                            testsupport::blackAlongTheEdges(dialog, d, 6)};
  };
  testsupport::ScreenWatch watch({s, t, d}, [&](const std::vector<testsupport::ScreenImage>& shots) {
    const std::vector<int> black = blackFrames(shots[0], shots[1], shots[2]);
    return black[0] + black[1] + black[2] > 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (GetParam().change == Compositing::kStarts) {
    ASSERT_TRUE(session.startCompositor()) << session.error();
  }
  if (GetParam().change == Compositing::kEnds) session.stopCompositor();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double blackMs = watch.stop();
  std::cout << GetParam().name << ": a black frame showed for " << blackMs << " ms (" << watch.grabs()
            << " grabs)\n";
  // A frame or two (an idle machine takes less than one), and what a loaded one adds.
  EXPECT_LE(blackMs, 100.0 * testsupport::kSanitizerSlowdown);

  const testsupport::ScreenImage shot = testsupport::grabScreen();
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(dialogOf(strip.id).id, dialog.id) << "the dialog did not stay open";
  EXPECT_TRUE(saveWithDialog(s, d, "strip-and-dialog.png"));
  const std::vector<int> black = blackFrames(shot, shot, shot);
  EXPECT_EQ(black[0], 0) << "the strip at " << s.x << "," << s.y << " " << s.width << "x" << s.height;
  EXPECT_EQ(black[1], 0) << "the fold tab";
  EXPECT_EQ(black[2], 0) << "the dialog at " << d.x << "," << d.y << " " << d.width << "x" << d.height;
  // The desktop shows around the windows with or without a compositor.
  EXPECT_TRUE(shot.near(s.x - 4, s.centreY(), kDesktop, 8)) << std::hex << shot.at(s.x - 4, s.centreY());
}

// The page drawn with OpenGL when the environment asks for it (QT_QUICK_BACKEND), on
// the driver a desktop has (Mesa's software one on this desktop): the strip shows,
// takes the pen's press and its dialog opens, and the toolbar ends on SIGTERM
// (TearDown), in the address build too.
class ToolbarOnOpenGlTest : public ToolbarDesktopTest {
 protected:
  Screen screen() const override { return {"WideWithCompositor", 1920, 1080, true, 72}; }
  void SetUp() override {
    ::setenv("QT_QUICK_BACKEND", "opengl", 1);
    ToolbarDesktopTest::SetUp();
  }
  void TearDown() override {
    ToolbarDesktopTest::TearDown();
    ::unsetenv("QT_QUICK_BACKEND");
  }
};

TEST_F(ToolbarOnOpenGlTest, ThePageDrawsWithOpenGlAndTakesThePen) {
  ScreenWindow strip;
  ASSERT_TRUE(waitUntil([&] {
    strip = titled("sceneToolbar");
    return strip.viewable && testsupport::windowRect(strip.id).height == screen().stripHeight;
  }, kBound)) << classbar.output();
  // The toolbar has Qt Quick name the renderer of each window it draws.
  EXPECT_TRUE(waitUntil([&] { return classbar.output().find("GL_RENDERER") != std::string::npos; }, kBound))
      << classbar.output();
  const ScreenRect s = testsupport::windowRect(strip.id);
  testsupport::ScreenImage screen;
  EXPECT_TRUE(waitUntil([&] {
    screen = testsupport::grabScreen();
    // Inside the panel's padding, left of the logo, past the 8 px shadow margin.
    return !screen.empty() && screen.near(s.x + 12, s.centreY(), 0xffffff, 8);
  }, kBound)) << "the strip's panel is not drawn white: " << std::hex << screen.at(s.x + 12, s.centreY());
  ASSERT_TRUE(clickPen(s));
  ASSERT_TRUE(waitUntil([&] { return classbar.output().find("cid=btnPen") != std::string::npos; }, kBound));
  ASSERT_TRUE(clickPen(s));
  ScreenWindow dialog;
  EXPECT_TRUE(waitUntil([&] { return (dialog = dialogOf(strip.id)).viewable; }, kBound)) << "no pen dialog";
}

INSTANTIATE_TEST_SUITE_P(Lessons, CompositorChangeTest,
                         ::testing::Values(Compositing{"NoCompositor", false, Compositing::kStays},
                                           Compositing{"CompositorFromTheStart", true, Compositing::kStays},
                                           Compositing{"CompositorStartsLater", false, Compositing::kStarts},
                                           Compositing{"CompositorEnds", true, Compositing::kEnds}),
                         [](const ::testing::TestParamInfo<Compositing>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Screens, ToolbarWindowsTest,
                         ::testing::Values(Screen{"WideWithCompositor", 1920, 1080, true, 72},
                                           Screen{"NarrowWithoutCompositor", 1280, 800, false, 64}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return info.param.name; });

}  // namespace
}  // namespace kbusd_test
