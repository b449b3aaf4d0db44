// `./suite run` as a teacher meets it: on a display, its programs started in its
// order from a copy of the installed layout on a private X desktop (Xvfb 1920x1080,
// openbox, xcompmgr), and how the run ends (suite-run, what it runs after its
// build); without one, the scripted classroom program, its options and how it ends on
// a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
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
using testsupport::listed;
using testsupport::pidOf;
using testsupport::processesWith;
using testsupport::ScreenRect;
using testsupport::waitUntil;

const char kBoardTitle[] = "SolvantaVexa-白板";
const char kShared[] = "shared-bussiness-0";
const char kFocusTopic[] = "spotlight-bussiness0";
// The first-use guide: a blue note above the strip.
constexpr std::uint32_t kGuideBlue = 0x2f7cf6;
// Where the whiteboard's minimise button is: its bar's first button, bottom left.
constexpr int kMinimiseX = 40;
constexpr int kMinimiseFromBottom = 40;

constexpr int kBoundMs = 10000 * testsupport::kSanitizerSlowdown;

// A program run as a terminal's foreground job with its output through a pipe, as a
// person types `PROGRAM ARGS 2>&1 | tee FILE`: the leader of a session on a
// pseudo-terminal of its own plays the shell, starting both in a process group of
// their own that it gives the terminal's foreground, and ends with the program's
// exit status. Ctrl-C on the terminal reaches both; tee ends on it.
class TerminalJob {
 public:
  ~TerminalJob() {
    if (shell_ > 0) {
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }
  bool start(const std::string& program, const std::vector<std::string>& args, const std::string& teeFile) {
    std::vector<std::string> runWords{program}, teeWords{"tee", teeFile};
    runWords.insert(runWords.end(), args.begin(), args.end());
    // Made before the fork: the children call only what is safe there.
    std::vector<char*> run, tee;
    for (auto& w : runWords) run.push_back(w.data());
    for (auto& w : teeWords) tee.push_back(w.data());
    run.push_back(nullptr);
    tee.push_back(nullptr);
    shell_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (shell_ < 0) return false;
    if (shell_ > 0) return ::fcntl(terminal_, F_SETFL, O_NONBLOCK) == 0;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) ::_exit(126);
    const auto asAJob = [&](pid_t group) {
      ::setpgid(0, group);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int sig : {SIGINT, SIGPIPE, SIGHUP, SIGTERM}) ::signal(sig, SIG_DFL);
      ::close(pipeFds[group ? 1 : 0]);
    };
    const pid_t job = ::fork();
    if (job == 0) {
      asAJob(0);
      ::dup2(pipeFds[1], 1);
      ::dup2(pipeFds[1], 2);
      ::execv(run[0], run.data());
      ::_exit(127);
    }
    ::setpgid(job, job);
    const pid_t reader = ::fork();
    if (reader == 0) {
      asAJob(job);
      ::dup2(pipeFds[0], 0);
      ::execvp(tee[0], tee.data());
      ::_exit(127);
    }
    ::setpgid(reader, job);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal over from the background
    ::tcsetpgrp(0, job);
    int status = 0;
    ::waitpid(job, &status, 0);
    ::waitpid(reader, nullptr, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  // Ctrl-C typed on the terminal: SIGINT to its foreground job.
  bool ctrlC() { return ::write(terminal_, "\x03", 1) == 1; }
  // The program's exit status (128 + signal number when a signal ended it), -1 when
  // the job did not end within timeoutMs.
  int waitExit(int timeoutMs) {
    int status = 0;
    if (!waitUntil([&] {
          drain();
          return ::waitpid(shell_, &status, WNOHANG) == shell_;
        }, timeoutMs))
      return -1;
    shell_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  bool running() {
    siginfo_t info{};
    return shell_ > 0 && ::waitid(P_PID, static_cast<id_t>(shell_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  // What the terminal showed so far.
  const std::string& shown() {
    drain();
    return shown_;
  }

 private:
  void drain() {
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal_, buffer, sizeof buffer)) > 0;) shown_.append(buffer, static_cast<size_t>(n));
  }
  pid_t shell_ = -1;
  int terminal_ = -1;
  std::string shown_;
};

// The programs of `./suite run` on a private desktop, from a copy of the layout in
// a private home; the bus is recorded by an observer of the shared topic.
class SuiteOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::XSessionOptions options;
    options.compositor = true;
    ASSERT_TRUE(x.start(options)) << x.error();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // As a build folder holds them: the layout, and the stand-in beside the tests'
    // programs (suite-run starts both from there).
    build = home.path() + "/build";
    suite = build + "/suite";
    testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, suite);
    fs::create_directories(build + "/bin");
    fs::create_symlink(HOME_STANDIN_PATH, build + "/bin/home-standin");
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
  // A dialog of the toolbar above its strip.
  static testsupport::ScreenWindow toolbarDialog() {
    const auto strip = testsupport::toolbarStrip();
    return testsupport::frontWindow([&](const auto& w) {
      return w.viewable && w.className == strip.className && w.title != testsupport::kStripTitle &&
             w.rect.height > 60 && w.rect.width < 1000 && w.rect.y + w.rect.height <= strip.rect.y + 4;
    });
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
  std::string build, suite;
  std::string caseDir;
  std::unique_ptr<platform::DesktopWindows> desktop;
  ChildProcess kbusd, standin, classbar, board;
  std::unique_ptr<testsupport::BusObserver> observer;
};

TEST_F(SuiteOnDesktop, ANewTeachersGuideStaysUpWhileTheBoardComesUpAndGoesWithTheTeachersChange) {
  guideStaysUntilTheTeachersChange(false);
}

TEST_F(SuiteOnDesktop, AGuideUpBeforeTheBoardComesStaysUpToo) { guideStaysUntilTheTeachersChange(true); }

// ---- how `./suite run` ends on a desktop ----

// What the teacher left open when the run ends, and how it ends: a signal to the
// run (Ctrl-C is SIGINT, the terminal closing SIGHUP), Ctrl-C on the terminal whose
// foreground job is the run with its output through `| tee`, the toolbar ending by
// itself (killed, as a crash ends it), or the user leaving (the home application's
// word ends the whiteboard).
enum class LeftOpen { FocusShown, FocusHidden, WritingBoard };
enum class Way { Signal, CtrlCThroughAPipe, ToolbarKilled, UserLeaves };
struct Ending {
  const char* what;
  LeftOpen open;
  Way way;
  int signal;        // Way::Signal's
  int status;        // the run's exit status
  const char* says;  // the line saying why the run ends
  bool secondRun;    // a second run is started while this one is up
  bool toAFullDisk;  // the run's output goes to /dev/full
};

// `./suite run` on a desktop is suite-run once the build is done: here on a
// build folder of the private home. Whatever was open and however the run ends, it
// ends every program of the run, also those the toolbar started (the focus tool, the
// writing board), also when its output goes to a pipe whose reader the Ctrl-C ended
// or to a full disk, names each with how it ended in its log, exits with a status
// that says how it ended, and leaves nothing running: the next run starts clean (the
// cases run one after another on the same desktop and home). A run started beside it
// ends at once with one line on what already runs and how to end it, and leaves it
// alone.
TEST_F(SuiteOnDesktop, TheRunsEndingEndsEveryProgramOfTheRunAndItsStatusSaysHow) {
  const char* ctrlC = "Ctrl-C (SIGINT): the run ends";
  const std::vector<Ending> endings = {
      {"Ctrl-C with the focus tool shown", LeftOpen::FocusShown, Way::Signal, SIGINT, 130, ctrlC, false, false},
      {"SIGTERM with the focus tool hidden", LeftOpen::FocusHidden, Way::Signal, SIGTERM, 143,
       "SIGTERM: the run ends", false, false},
      {"Ctrl-C with the writing board open", LeftOpen::WritingBoard, Way::Signal, SIGINT, 130, ctrlC, false, false},
      {"the toolbar ending by itself with the focus tool shown", LeftOpen::FocusShown, Way::ToolbarKilled, 0, 1,
       "classbar ended by itself with status 137 (SIGKILL): the run ends", false, false},
      {"Ctrl-C on the terminal with the output through a pipe, the focus tool shown", LeftOpen::FocusShown,
       Way::CtrlCThroughAPipe, 0, 130, ctrlC, false, false},
      {"the user leaving with the focus tool hidden, a second run started beside it", LeftOpen::FocusHidden,
       Way::UserLeaves, 0, 0, "folioboard ended by itself with status 0: the user left", true, false},
      {"SIGHUP with the output to a full disk, the focus tool shown", LeftOpen::FocusShown, Way::Signal, SIGHUP, 129,
       "SIGHUP (the terminal closed): the run ends", false, true},
  };
  const auto focusWindow = [] {
    return testsupport::frontWindow([](const auto& w) { return w.className == "SpotlightWnd" && w.viewable; });
  };
  const auto say = [&](const std::string& topic, const std::string& type, const std::string& data) {
    ChildProcess cli;
    return cli.start(suite + "/kbusd/kbus-cli",
                     {"--config", config(), "--addr", "127.0.0.1", "--port", "0", "--user", "kbus", "--password",
                      "kbus@folio", "--id", "ebook-viewer", "publish", topic, type, data},
                     log("kbus-cli")) &&
           cli.waitExit(kBoundMs) == 0;
  };
  for (size_t i = 0; i < endings.size(); ++i) {
    const Ending& ending = endings[i];
    SCOPED_TRACE(ending.what);
    // Every process of this run, and none of another, carries the mark.
    const std::string value = std::to_string(::getpid()) + "-" + std::to_string(i);
    const auto ofTheRun = [&] { return processesWith("SUITE_RUN_TEST_MARK=" + value); };
    // Afterwards, also after a failure: what the run left is killed (the next case
    // starts clean), and its logs stay in the case's folder.
    struct AtTheEnd {
      std::function<void()> act;
      ~AtTheEnd() { act(); }
    } atTheEnd{[&] {
      for (const auto& p : ofTheRun()) ::kill(std::atoi(p.c_str()), SIGKILL);
      std::error_code ec;
      fs::rename(build + "/run-logs", caseDir + "/run-logs-" + std::to_string(i), ec);
    }};
    ::setenv("SUITE_RUN_TEST_MARK", value.c_str(), 1);
    ChildProcess run;
    TerminalJob job;
    const std::string out = caseDir + "/run-" + std::to_string(i) + ".out";
    const bool throughAPipe = ending.way == Way::CtrlCThroughAPipe;
    const bool started = throughAPipe ? job.start(SUITE_RUN_PATH, {build}, out)
                                      : run.start(SUITE_RUN_PATH, {build}, ending.toAFullDisk ? "/dev/full" : out);
    ::unsetenv("SUITE_RUN_TEST_MARK");
    ASSERT_TRUE(started);
    const auto output = [&] {
      if (!ending.toAFullDisk) return testsupport::readFile(out);
      // Nothing of it reaches the output: what it said is in its log (the case's only
      // run-logs folder).
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(build + "/run-logs", ec))
        return testsupport::readFile((entry.path() / "run-suite.log").string());
      return std::string();
    };
    // The broker listens once the stand-in starts; the toolbar comes after the
    // stand-in's login.
    ASSERT_TRUE(waitUntil([&] { return output().find("started home-standin") != std::string::npos; },
                          2 * kBoundMs)) << output();
    observer = std::make_unique<testsupport::BusObserver>(suite + "/kbusd/kbus-cli", config(), "kbus", "kbus@folio",
                                                          "observer", std::vector<std::string>{kShared},
                                                          log("bus-record-" + std::to_string(i)));
    ASSERT_TRUE(observer->ready(kBoundMs));
    ASSERT_TRUE(waitUntil([&] { return output().find("Ctrl-C ends all") != std::string::npos; }, kBoundMs))
        << output();
    // The toolbar is on the bus and has found the whiteboard in front.
    ASSERT_TRUE(observer->waitFor({"{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}"}, 2 * kBoundMs))
        << output();

    std::string opened = "spotlight";
    if (ending.open == LeftOpen::WritingBoard) {
      opened = "overlayboard";
      // The more dialog offers the writing board while the desktop is in front.
      ASSERT_TRUE(say(kShared, "GotoDesktop", "{}"));
      ASSERT_TRUE(observer->waitFor({"{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"32\"}}"}, kBoundMs));
      // The strip lays itself out again for the desktop: a tap on "more" while it does
      // can go astray, so one is tapped again while no dialog shows.
      testsupport::XTestInput input;
      ASSERT_TRUE(input.ok());
      ScreenRect icon;
      auto tapped = std::chrono::steady_clock::time_point();
      ASSERT_TRUE(waitUntil([&] {
        icon = testsupport::grabScreen().bounds(testsupport::kMoreSlideBoard, {0, 0, 1920, 1080}, 4);
        if (icon.width > 10 && icon.height > 10) return true;
        testsupport::StripButtons b;
        if (!toolbarDialog().id && std::chrono::steady_clock::now() - tapped > std::chrono::seconds(1) &&
            testsupport::findStripButtons(b, 0)) {
          input.click(b.moreX, b.moreY);
          tapped = std::chrono::steady_clock::now();
        }
        return false;
      }, kBoundMs)) << screenAsSeen("no-more-dialog-" + std::to_string(i));
      input.click(icon.centreX(), icon.centreY());
      ASSERT_TRUE(waitUntil([&] {
        return testsupport::frontWindow([](const auto& w) { return w.title == "simpleBoard" && w.viewable; }).id != 0;
      }, kBoundMs)) << screenAsSeen("no-writing-board-" + std::to_string(i));
    } else {
      // The e-book viewer's word: the toolbar starts the focus tool.
      ASSERT_TRUE(say(kShared, "ebook", "{\"directives\":\"focusReady\"}"));
      ASSERT_TRUE(waitUntil([&] { return focusWindow().id != 0; }, kBoundMs)) << screenAsSeen("no-focus-window");
      if (ending.open == LeftOpen::FocusHidden) {
        // As after its insert: hidden, still running.
        ASSERT_TRUE(say(kFocusTopic, "toolbar", "{\"order\":\"hideSpotlightWnd\"}"));
        ASSERT_TRUE(waitUntil([&] { return focusWindow().id == 0; }, kBoundMs));
      }
    }
    const std::vector<std::string> running = ofTheRun();
    std::cout << ending.what << ", the run's processes:" << listed(running) << std::endl;
    for (const char* name : {"kbusd", "home-standin", "classbar", "folioboard"})
      EXPECT_NE(pidOf(running, name), 0) << name << " is not among the run's processes:" << listed(running);
    ASSERT_NE(pidOf(running, opened), 0) << opened << " is not among the run's processes:" << listed(running);

    if (ending.secondRun) {
      // The same user's second run: its broker finds the lock of this one's taken.
      ChildProcess again;
      ::setenv("SUITE_RUN_TEST_MARK", (value + "-again").c_str(), 1);
      const bool startedAgain = again.start(SUITE_RUN_PATH, {build}, caseDir + "/run-" + std::to_string(i) + "-again.out");
      ::unsetenv("SUITE_RUN_TEST_MARK");
      ASSERT_TRUE(startedAgain);
      EXPECT_EQ(again.waitExit(kBoundMs), 1) << again.output();
      const std::string runPid = std::to_string(run.pid());
      EXPECT_NE(again.output().find("\nkbusd already runs (pid " + std::to_string(pidOf(running, "kbusd")) +
                                    "), started by the run of pid " + runPid +
                                    ": end that run (Ctrl-C in its terminal, or kill " + runPid +
                                    "), then start this one again\n"),
                std::string::npos) << again.output();
      const std::vector<std::string> still = ofTheRun();
      for (const char* name : {"kbusd", "home-standin", "classbar", "folioboard"})
        EXPECT_EQ(pidOf(still, name), pidOf(running, name)) << name << " did not outlive the second run";
      EXPECT_TRUE(processesWith("SUITE_RUN_TEST_MARK=" + value + "-again").empty());
    }

    switch (ending.way) {
      case Way::Signal:
        ASSERT_TRUE(run.signal(ending.signal));
        break;
      case Way::CtrlCThroughAPipe:
        ASSERT_TRUE(job.ctrlC());
        break;
      case Way::ToolbarKilled:
        ASSERT_GT(pidOf(running, "classbar"), 0);
        ASSERT_EQ(::kill(pidOf(running, "classbar"), SIGKILL), 0);
        break;
      case Way::UserLeaves:
        ASSERT_GT(pidOf(running, "home-standin"), 0);
        ASSERT_EQ(::kill(pidOf(running, "home-standin"), SIGUSR1), 0);
        break;
    }
    EXPECT_EQ(throughAPipe ? job.waitExit(4 * kBoundMs) : run.waitExit(4 * kBoundMs), ending.status)
        << output() << job.shown();
    // Each program is named with how it ended in the run's own log, also when its
    // output went to a reader that is gone; otherwise its output said it too.
    const std::string said = output();
    const size_t logsAt = said.find("\nlogs: ");
    ASSERT_NE(logsAt, std::string::npos) << said;
    const std::string runLog =
        testsupport::readFile(said.substr(logsAt + 7, said.find(' ', logsAt + 7) - logsAt - 7) + "/run-suite.log");
    std::istringstream logLines(runLog);
    for (std::string line; !throughAPipe && !ending.toAFullDisk && std::getline(logLines, line);)
      EXPECT_NE(said.find(line + "\n"), std::string::npos) << "the output did not say: " << line;
    EXPECT_NE(runLog.find("\n" + std::string(ending.says) + "\n"), std::string::npos) << runLog;
    for (const std::string name : {"kbusd", "home-standin", "classbar", "folioboard", opened.c_str()})
      EXPECT_NE(runLog.find("\n" + name + " "), std::string::npos) << name << " is not named at the end:\n" << runLog;
    EXPECT_NE(runLog.find("\nclassbar ended with status " +
                          std::string(ending.way == Way::ToolbarKilled ? "137 (SIGKILL)" : "0")),
              std::string::npos) << runLog;
    const std::vector<std::string> after = ofTheRun();
    EXPECT_TRUE(after.empty()) << "left running:" << listed(after) << "\n" << runLog;
    observer.reset();
  }
}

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

// A signal in the middle of the classroom: the program ends every program of the run
// (the X server, window manager and compositor, the broker, the stand-in, the
// toolbar, the whiteboard, the bus observers, and the focus tool the toolbar started),
// the whiteboard as the user leaving ends it, and removes its private home. Also
// Ctrl-C on the terminal whose foreground job it is, its output through `| tee`: the
// signal reaches that job only, not the programs, and a reader gone changes nothing.
// A program's crash fails the step at once, naming the program, and ends the run too.
TEST(ClassroomDemo, ASignalOrACrashMidRunEndsEveryProgramOfTheRunAndRemovesItsHome) {
  struct Moment {
    const char* what;
    int signal;
    std::string running;  // the program whose start the signal waits for ("": the first step's line)
    bool onTheTerminal;   // Ctrl-C on the terminal, the output through a pipe
    bool toolbarKilled;   // the toolbar is killed (as a crash ends it) in place of the signal
  };
  const std::vector<Moment> moments = {
      {"SIGTERM at the first step", SIGTERM, "", false, false},
      {"SIGINT with the focus tool running", SIGINT, "spotlight", false, false},
      {"Ctrl-C on the terminal with the output through a pipe, at the first step", SIGINT, "", true, false},
      {"the toolbar killed at the first step", 0, "", false, true},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    const std::string tmp = testsupport::outputDir() + "/tmp";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const char* was = std::getenv("TMPDIR");
    const std::string before = was ? was : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ChildProcess run;
    TerminalJob job;
    const std::string out = testsupport::outputDir() + "/classroom-" + std::to_string(&moment - &moments[0]);
    const bool started = moment.onTheTerminal ? job.start(CLASSROOM_DEMO_PATH, {out}, out + ".out")
                                              : run.start(CLASSROOM_DEMO_PATH, {out}, out + ".out");
    was ? ::setenv("TMPDIR", before.c_str(), 1) : ::unsetenv("TMPDIR");
    ASSERT_TRUE(started);
    const auto output = [&] { return testsupport::readFile(out + ".out"); };
    const auto runs = [&] { return moment.onTheTerminal ? job.running() : run.running(); };
    std::vector<std::string> running;
    ASSERT_TRUE(waitUntil([&] {
      if (!runs()) return true;  // a step failed: said below, not waited out
      running = processesWith("TMPDIR=" + tmp);
      if (moment.running.empty()) return output().find("\n01 started") != std::string::npos;
      return pidOf(running, moment.running) != 0;
    }, 12 * kBoundMs)) << output();
    ASSERT_TRUE(runs()) << "the classroom ended before the signal:\n" << output();
    std::cout << moment.what << ", the run's processes:" << listed(running) << std::endl;
    EXPECT_GE(running.size(), 10u) << listed(running);  // itself, the classroom and nine programs at least

    if (moment.toolbarKilled) {
      ASSERT_GT(pidOf(running, "classbar"), 0);
      ASSERT_EQ(::kill(pidOf(running, "classbar"), SIGKILL), 0);
      EXPECT_EQ(run.waitExit(3 * kBoundMs), 1) << output();
      EXPECT_NE(output().find("\n02 pen       FAILED"), std::string::npos) << output();
      EXPECT_NE(output().find("(classbar ended by itself with status 137 (SIGKILL))\n"), std::string::npos)
          << output();
    } else {
      ASSERT_TRUE(moment.onTheTerminal ? job.ctrlC() : run.signal(moment.signal));
      EXPECT_EQ(moment.onTheTerminal ? job.waitExit(3 * kBoundMs) : run.waitExit(3 * kBoundMs), 128 + moment.signal)
          << output();
      // The whiteboard went as at a logout: the home application said the user left
      // while the bus was still there.
      EXPECT_NE(testsupport::readFile(out + "/bus-record-1.log").find("homeUserExitSuccess"), std::string::npos)
          << "the whiteboard was not ended as the user leaving";
    }
    const std::vector<std::string> left = processesWith("TMPDIR=" + tmp);
    EXPECT_TRUE(left.empty()) << "left running:" << listed(left);
    for (const auto& p : left) ::kill(std::atoi(p.c_str()), SIGKILL);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the run left files in its temporary folder";
  }
}

}  // namespace
