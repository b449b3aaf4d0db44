// `./suite run` as a teacher meets it: on a display, its programs started in its
// order from a copy of the installed layout on a private X desktop (Xvfb 1920x1080,
// openbox, xcompmgr); without one, the scripted classroom program, its options and
// how it ends on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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
    // Each case's logs in a folder of its own: a whole run's later cases keep them.
    caseDir = testsupport::outputDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(caseDir);
  }
  // The programs' own logs (in the private home, which goes) stay in the case's folder.
  void TearDown() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(suite, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log")
        fs::copy_file(it->path(), caseDir + "/" + it->path().filename().string(),
                      fs::copy_options::overwrite_existing, ec);
  }

  std::string log(const std::string& name) const { return caseDir + "/" + name + ".log"; }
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
    ASSERT_TRUE(waitUntil([&] { return guideOnTop(); }, kBoundMs))
        << "no first-use guide shows above the board\n" << screenAsSeen("no-guide-over-the-board");
    // It stays: nothing the teacher did closes it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(guideOnTop()) << "the first-use guide went without the teacher";
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    testsupport::grabScreen().savePpm(caseDir + "/guide-over-the-board.ppm");

    testsupport::XTestInput input;
    ASSERT_TRUE(input.ok());
    input.click(kMinimiseX, 1080 - kMinimiseFromBottom);
    ASSERT_TRUE(observer->waitFor({"{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"32\"}}"}, kBoundMs))
        << "the board's minimise button did not bring the desktop to the front";
    EXPECT_TRUE(waitUntil([&] { return guide().empty(); }, kBoundMs))
        << "the guide stayed after the teacher changed the window in front";
  }

  // What the screen shows, for a failure: a grab in the case's folder, and the shown
  // windows from the bottom up.
  std::string screenAsSeen(const std::string& name) const {
    testsupport::grabScreen().savePpm(caseDir + "/" + name + ".ppm");
    std::string text = "windows from the bottom up (" + caseDir + "/" + name + ".ppm):";
    for (const auto& w : testsupport::screenWindows())
      if (w.viewable)
        text += "\n  " + std::to_string(w.id) + " " + w.className + " \"" + w.title + "\" at " +
                std::to_string(w.rect.x) + "," + std::to_string(w.rect.y) + " " + std::to_string(w.rect.width) +
                "x" + std::to_string(w.rect.height);
    return text;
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
  std::string caseDir;
  std::unique_ptr<platform::DesktopWindows> desktop;
  ChildProcess kbusd, standin, classbar, board;
  std::unique_ptr<testsupport::BusObserver> observer;
};

TEST_F(SuiteOnDesktop, ANewTeachersGuideStaysUpWhileTheBoardComesUpAndGoesWithTheTeachersChange) {
  guideStaysUntilTheTeachersChange(false);
}

TEST_F(SuiteOnDesktop, AGuideUpBeforeTheBoardComesStaysUpToo) { guideStaysUntilTheTeachersChange(true); }

// ---- the scripted classroom program (`./suite run` without a display) ----

// Runs classroom-demo with `args` in an empty folder: its exit status and output.
int demo(const std::vector<std::string>& args, const std::string& folder, std::string* output) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::remove(folder + ".out");
  ChildProcess p;
  if (!p.start(CLASSROOM_DEMO_PATH, args, folder + ".out", folder)) return -1;
  const int status = p.waitExit(kBoundMs);
  *output = p.output();
  return status;
}

// --help prints the usage and plays nothing; a wrong command line exits 2 with one
// line (an unknown option) or the usage; none of them makes a folder.
TEST(ClassroomDemo, HelpPrintsTheUsageAndAWrongCommandLineExitsTwo) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string says;
    int lines;  // 0: any number
  };
  const std::vector<Row> rows = {
      {{"--help"}, 0, "usage: classroom-demo [--help] [--dpi N] OUTPUT_FOLDER", 0},
      {{"-h"}, 0, "usage: classroom-demo [--help] [--dpi N] OUTPUT_FOLDER", 0},
      {{"--colour", "out"}, 2, "classroom-demo: unknown option --colour", 1},
      {{"--dpi", "1.5", "out"}, 2, "classroom-demo: --dpi takes a whole number from 72 to 384, not \"1.5\"", 1},
      {{"--dpi", "400", "out"}, 2, "classroom-demo: --dpi takes a whole number from 72 to 384, not \"400\"", 1},
      {{"out", "--dpi"}, 2, "classroom-demo: --dpi takes a whole number from 72 to 384, not \"\"", 1},
      {{"out", "-x"}, 2, "classroom-demo: unknown option -x", 1},
      {{}, 2, "usage: classroom-demo", 0},
      {{"out", "more"}, 2, "usage: classroom-demo", 0},
  };
  for (const Row& row : rows) {
    const std::string folder = testsupport::outputDir() + "/cwd";
    std::string output;
    std::string call;
    for (const auto& a : row.args) call += " " + a;
    EXPECT_EQ(demo(row.args, folder, &output), row.status) << call << ": " << output;
    EXPECT_NE(output.find(row.says), std::string::npos) << call << ": " << output;
    if (row.lines) {
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), row.lines) << call << ": " << output;
    }
    EXPECT_TRUE(fs::is_empty(folder)) << call << " made something in its folder";
  }
}

// The processes whose environment names a temporary folder under `tmp`: every
// program of a run inherits it (the private home's programs one inside it).
std::vector<std::string> processesUnder(const std::string& tmp) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "environ");
    for (std::string var; std::getline(in, var, '\0');)
      if (var.rfind("TMPDIR=" + tmp, 0) == 0) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found.push_back(pid + " " + name);
        break;
      }
  }
  return found;
}

// SIGTERM in the middle of the classroom: the program ends every program of the run
// (the X server, window manager and compositor, the broker, the stand-in, the
// toolbar, the whiteboard and the bus observers) and removes its private home.
TEST(ClassroomDemo, ASigtermMidRunEndsEveryProgramOfTheRunAndRemovesItsHome) {
  const std::string tmp = testsupport::outputDir() + "/tmp";
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const char* was = std::getenv("TMPDIR");
  const std::string before = was ? was : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ChildProcess run;
  const bool started = run.start(CLASSROOM_DEMO_PATH, {testsupport::outputDir() + "/classroom"},
                                 testsupport::outputDir() + "/classroom-demo.out");
  was ? ::setenv("TMPDIR", before.c_str(), 1) : ::unsetenv("TMPDIR");
  ASSERT_TRUE(started);
  ASSERT_TRUE(waitUntil([&] { return run.output().find("\n01 started") != std::string::npos; }, 6 * kBoundMs))
      << run.output();
  const std::vector<std::string> running = processesUnder(tmp);
  std::string names;
  for (const auto& p : running) names += "\n  " + p;
  std::cout << "the run's processes:" << names << std::endl;
  EXPECT_GE(running.size(), 10u) << names;  // itself, the classroom and nine programs at least

  ASSERT_TRUE(run.signal(SIGTERM));
  EXPECT_EQ(run.waitExit(3 * kBoundMs), 128 + SIGTERM) << run.output();
  std::vector<std::string> left = processesUnder(tmp);
  names.clear();
  for (const auto& p : left) names += "\n  " + p;
  EXPECT_TRUE(left.empty()) << "left running:" << names;
  EXPECT_TRUE(fs::is_empty(tmp)) << "the run left files in its temporary folder";
}

}  // namespace
