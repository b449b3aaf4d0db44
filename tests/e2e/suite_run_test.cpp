// `./suite run` as a teacher meets it: its programs started in its order from a copy
// of the installed layout on a private X desktop (Xvfb 1920x1080, openbox, xcompmgr).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_desktop_windows.h"
#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"
#include "testsupport/screen_probe.h"
#include "testsupport/suite_layout.h"
#include "testsupport/temp_home.h"
#include "testsupport/toolbar_strip.h"
#include "testsupport/x_session.h"
#include "testsupport/xtest_input.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::ScreenRect;
using testsupport::waitUntil;

const char kBoardTitle[] = "SolvantaVexa-白板";
const char kShared[] = "shared-bussiness-0";
// The first-use guide: a blue note above the strip.
constexpr std::uint32_t kGuideBlue = 0x2f7cf6;
// Where the whiteboard's minimise button is: its bar's first button, bottom left.
constexpr int kMinimiseX = 40;
constexpr int kMinimiseFromBottom = 40;

constexpr int kBoundMs = 10000 * testsupport::kSanitizerSlowdown;

// The programs of `./suite run` on a private desktop, from a copy of the layout in
// a private home; the bus is recorded by an observer of the shared topic.
class SuiteOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::XSessionOptions options;
    options.compositor = true;
    ASSERT_TRUE(x.start(options)) << x.error();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    suite = home.path() + "/suite";
    testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, suite);
    desktop = platform::make_x11_desktop_windows();
    ASSERT_TRUE(desktop);
  }
  // The programs' own logs (in the private home, which goes) stay in the output folder.
  void TearDown() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(suite, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log")
        fs::copy_file(it->path(), testsupport::outputDir() + "/" + it->path().filename().string(),
                      fs::copy_options::overwrite_existing, ec);
  }

  std::string log(const std::string& name) const { return testsupport::outputDir() + "/" + name + ".log"; }
  std::string config() const { return suite + "/folioboard/bin/config/folio_config.xml"; }

  // As `./suite run` starts them: the broker, the home application's stand-in once
  // the broker listens, then, once the stand-in is in, the toolbar and the whiteboard;
  // here the whiteboard at once, or (a slow start) once the toolbar's guide shows.
  void startAsSuiteRun(bool boardAfterGuide) {
    const std::string ini = home.path() + "/config/folio/vzt.ini";
    ASSERT_TRUE(kbusd.start(suite + "/kbusd/kbusd", {}, log("kbusd")));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(ini); }, kBoundMs)) << "kbusd published no port";
    observer = std::make_unique<testsupport::BusObserver>(suite + "/kbusd/kbus-cli", config(), "kbus", "kbus@folio",
                                                          "observer", std::vector<std::string>{kShared},
                                                          log("bus-record"));
    ASSERT_TRUE(observer->ready(kBoundMs));
    ASSERT_TRUE(standin.start(HOME_STANDIN_PATH,
                              {"--config", config(), "--whiteboard", suite + "/folioboard/bin/folioboard"},
                              log("home-standin")));
    ASSERT_TRUE(waitUntil([&] { return standin.output().find("logged in") != std::string::npos; }, kBoundMs));
    ASSERT_TRUE(classbar.start(suite + "/classbar/bin/classbar", {}, log("classbar"), home.path()));
    if (boardAfterGuide) {
      ASSERT_TRUE(waitUntil([&] { return !guide().empty(); }, kBoundMs)) << "no first-use guide shows";
    }
    ASSERT_TRUE(board.start(suite + "/folioboard/bin/folioboard", {}, log("folioboard"), home.path()));
  }

  // A new teacher's first start: the toolbar asks for the guide while the whiteboard,
  // started beside it, comes to the front. The board coming up by itself leaves the
  // guide up, above the board; the teacher's own change of the window in front (the
  // board's minimise button) closes it.
  void guideStaysUntilTheTeachersChange(bool boardAfterGuide) {
    ASSERT_NO_FATAL_FAILURE(startAsSuiteRun(boardAfterGuide));
    ASSERT_TRUE(waitUntil([&] {
      const auto b = boardWindow();
      return b.id && desktop->activeWindow() == b.id;
    }, kBoundMs)) << "the whiteboard did not come to the front";
    ASSERT_TRUE(observer->waitFor({"{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"}, kBoundMs))
        << "the toolbar did not find the whiteboard in front";
    ASSERT_TRUE(waitUntil([&] { return guideOnTop(); }, kBoundMs)) << "no first-use guide shows above the board";
    // It stays: nothing the teacher did closes it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(guideOnTop()) << "the first-use guide went without the teacher";
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    testsupport::grabScreen().savePpm(testsupport::outputDir() + "/guide-over-the-board.ppm");

    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    input.click(kMinimiseX, 1080 - kMinimiseFromBottom);
    ASSERT_TRUE(observer->waitFor({"{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"32\"}}"}, kBoundMs))
        << "the board's minimise button did not bring the desktop to the front";
    EXPECT_TRUE(waitUntil([&] { return guide().empty(); }, kBoundMs))
        << "the guide stayed after the teacher changed the window in front";
  }

  testsupport::ScreenWindow boardWindow() const {
    return testsupport::frontWindow([](const auto& w) { return w.title == kBoardTitle; });
  }
  // Where the guide shows above the strip (empty when it does not).
  ScreenRect guide() const {
    const auto strip = testsupport::toolbarStrip();
    if (!strip.id) return {};
    const ScreenRect above{strip.rect.x, strip.rect.y - 200, strip.rect.width, 200};
    const ScreenRect g = testsupport::grabScreen(above).bounds(kGuideBlue, above);
    return g.width > 200 && g.height > 40 ? g : ScreenRect();
  }
  // The guide shows, and the window on top at its centre is the toolbar's.
  bool guideOnTop() const {
    const ScreenRect g = guide();
    if (g.empty()) return false;
    const auto top = testsupport::topWindowAt(g.centreX(), g.centreY());
    return top.id && top.className == testsupport::toolbarStrip().className && top.title != kBoardTitle;
  }

  testsupport::XSession x;
  kbusd_test::TempHome home;
  std::string suite;
  std::unique_ptr<platform::DesktopWindows> desktop;
  ChildProcess kbusd, standin, classbar, board;
  std::unique_ptr<testsupport::BusObserver> observer;
};

TEST_F(SuiteOnDesktop, ANewTeachersGuideStaysUpWhileTheBoardComesUpAndGoesWithTheTeachersChange) {
  guideStaysUntilTheTeachersChange(false);
}

TEST_F(SuiteOnDesktop, AGuideUpBeforeTheBoardComesStaysUpToo) { guideStaysUntilTheTeachersChange(true); }

}  // namespace
