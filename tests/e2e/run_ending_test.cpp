// How `./suite run` on a desktop starts and ends its programs, on a fake build folder
// whose programs are links to run-fake-program (no X, no bus): each ends at once, with
// a status of its own, so what the run reports can be checked exactly and many runs
// fit in a few seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/sanitizer_build.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::listed;
using testsupport::pidOf;
using testsupport::processesWith;
using testsupport::waitUntil;

constexpr int kBoundMs = 10000 * testsupport::kSanitizerSlowdown;

// The programs' links, as the build's layout and bin folder hold them.
// Waits (at most 1 s, without a pause) until `sig` is no longer pending for process
// `pid`: it has taken it. False when it did not.
bool taken(pid_t pid, int sig) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  const unsigned long long bit = 1ull << (sig - 1);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    unsigned long long pending = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        pending |= std::stoull(line.substr(7), nullptr, 16);
    if (!(pending & bit)) return true;
  }
  return false;
}

// The failures the running case has had so far.
int failures() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

const char* const kLinks[] = {"suite/kbusd/kbusd", "suite/classbar/bin/classbar", "suite/folioboard/bin/folioboard",
                              "suite/spotlight/spotlight", "bin/home-standin"};

class RunEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of the case's own: a whole run's cases share the output folder.
    dir = testsupport::outputDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    build = dir + "/build";
    for (const char* link : kLinks) {
      const fs::path path = build + "/" + link;
      fs::create_directories(path.parent_path());
      fs::create_symlink(RUN_FAKE_PROGRAM_PATH, path);
    }
  }
  void TearDown() override {
    for (const auto& p : processesWith(markOf(""))) ::kill(std::atoi(p.c_str()), SIGKILL);
  }

  // The variable every process of run `name` inherits ("" for any run of this case).
  static std::string markOf(const std::string& name) {
    return "SUITE_RUN_TEST_MARK=" + std::to_string(::getpid()) + (name.empty() ? "" : "-" + name + "=");
  }
  // A run of the fake build folder, its output through a pipe that this test reads
  // (as a terminal or `| tee` would).
  struct Run {
    ChildProcess process;
    int pipe = -1;
    std::string text;
    ~Run() {
      if (pipe >= 0) ::close(pipe);
    }
    // What it said so far.
    const std::string& said() {
      char buffer[4096];
      for (ssize_t n; pipe >= 0 && (n = ::read(pipe, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
      return text;
    }
    // Its log folder, as it says.
    std::string logs() {
      const std::string& all = said();
      const size_t at = all.find("logs: ");
      if (at == std::string::npos) return "";
      return all.substr(at + 6, all.find(' ', at + 6) - at - 6);
    }
  };
  // Starts run `name`, marked as such.
  void start(Run& run, const std::string& name) {
    const std::string pipe = dir + "/" + name + ".pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    run.pipe = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(run.pipe, 0);
    ::setenv("SUITE_RUN_TEST_MARK", (std::to_string(::getpid()) + "-" + name + "=").c_str(), 1);
    const bool started = run.process.start(SUITE_RUN_PATH, {build}, pipe);
    ::unsetenv("SUITE_RUN_TEST_MARK");
    ASSERT_TRUE(started);
  }
  // Starts it and waits until its programs handle their signals, the focus tool the
  // toolbar started among them (it writes to the toolbar's log).
  void startUp(Run& run, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(start(run, name));
    ASSERT_TRUE(waitUntil([&] {
      if (run.said().find("Ctrl-C ends all\n") == std::string::npos) return false;
      for (const char* part : {"kbusd", "home-standin", "classbar", "folioboard"})
        if (testsupport::readFile(run.logs() + "/" + part + ".log").find(part + std::string(" ready")) ==
            std::string::npos)
          return false;
      return testsupport::readFile(run.logs() + "/classbar.log").find("spotlight ready") != std::string::npos;
    }, kBoundMs)) << run.said();
  }

  std::string dir, build;
};

// Ending signals as they come: a closed terminal's SIGHUP arrives twice at once (from
// the shell and from the kernel), and two SIGTERMs one after the other. Each program
// is reported with exactly the status it exited with: the whiteboard 0, as the user's
// leaving ends it, the others their own status on SIGTERM, and what the toolbar
// started after it.
TEST_F(RunEnding, EachProgramIsReportedWithExactlyTheStatusItExitedWith) {
  struct Row {
    const char* what;
    int signal;
    int status;
    const char* says;
  };
  const Row rows[] = {
      {"SIGHUP twice at once, as a closed terminal sends it", SIGHUP, 129,
       "SIGHUP (the terminal closed): the run ends"},
      {"two SIGTERMs back to back", SIGTERM, 143, "SIGTERM: the run ends"},
  };
  for (const Row& row : rows) {
    // Ten times in a row, up to the first failure.
    const int before = failures();
    for (int i = 0; i < 10 && failures() == before; ++i) {
      SCOPED_TRACE(std::string(row.what) + ", run " + std::to_string(i + 1));
      const std::string name = std::to_string(row.signal) + "-" + std::to_string(i);
      Run run;
      ASSERT_NO_FATAL_FAILURE(startUp(run, name));
      const pid_t focus = pidOf(processesWith(markOf(name)), "spotlight");
      // As a person closes the terminal some time after the start: the run waits.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // The second right after the run took the first (it is no longer pending).
      ASSERT_TRUE(run.process.signal(row.signal));
      ASSERT_TRUE(taken(run.process.pid(), row.signal));
      ASSERT_TRUE(run.process.signal(row.signal));
      EXPECT_EQ(run.process.waitExit(kBoundMs), row.status) << run.said();
      const std::string log = testsupport::readFile(run.logs() + "/run-suite.log");
      for (const std::string& line :
           {std::string(row.says), std::string("folioboard ended with status 0"),
            std::string("classbar ended with status 13"), std::string("home-standin ended with status 12"),
            std::string("kbusd ended with status 11"),
            "spotlight (pid " + std::to_string(focus) + ", started by classbar) ended after SIGTERM"})
        EXPECT_NE(log.find("\n" + line + "\n"), std::string::npos) << "not said: " << line << "\n" << log;
      const auto left = processesWith(markOf(name));
      EXPECT_TRUE(left.empty()) << "left running:" << listed(left);
    }
  }
}

// Ctrl-C right after each program's start (the program itself sends it, so it comes
// while the run is still starting): the run ends with 130 within its bounds and
// leaves nothing of itself running.
TEST_F(RunEnding, CtrlCRightAfterEachProgramsStartLeavesNothing) {
  for (const char* part : {"kbusd", "home-standin", "classbar", "folioboard"}) {
    const int before = failures();
    for (int i = 0; i < 5 && failures() == before; ++i) {
      SCOPED_TRACE(std::string("SIGINT after ") + part + "'s start, run " + std::to_string(i + 1));
      const std::string name = std::string(part) + "-" + std::to_string(i);
      ::setenv("FAKE_INTERRUPT_AFTER", part, 1);
      Run run;
      start(run, name);
      ::unsetenv("FAKE_INTERRUPT_AFTER");
      EXPECT_EQ(run.process.waitExit(kBoundMs), 130) << run.said();
      EXPECT_NE(run.said().find("\nCtrl-C (SIGINT): the run ends\n"), std::string::npos) << run.said();
      const auto left = processesWith(markOf(name));
      EXPECT_TRUE(left.empty()) << "left running:" << listed(left) << "\n" << run.said();
    }
  }
}

// Two runs started in the same second each keep their logs in a folder of their own.
TEST_F(RunEnding, TwoRunsStartedInTheSameSecondKeepSeparateLogFolders) {
  // Early in a second, so that both start within it.
  timeval now{};
  ::gettimeofday(&now, nullptr);
  std::this_thread::sleep_for(std::chrono::microseconds(1000000 - now.tv_usec));
  Run first, second;
  ASSERT_NO_FATAL_FAILURE(start(first, "first"));
  ASSERT_NO_FATAL_FAILURE(start(second, "second"));
  for (Run* run : {&first, &second})
    ASSERT_TRUE(waitUntil([&] { return run->said().find("Ctrl-C ends all\n") != std::string::npos; }, kBoundMs))
        << run->said();
  ASSERT_NE(first.logs(), "");
  EXPECT_NE(first.logs(), second.logs());
  for (Run* run : {&first, &second}) {
    ASSERT_TRUE(run->process.signal(SIGTERM));
    EXPECT_EQ(run->process.waitExit(kBoundMs), 143) << run->said();
  }
  for (Run* run : {&first, &second}) {
    // Its own log holds its own start and end only.
    const std::string log = testsupport::readFile(run->logs() + "/run-suite.log");
    EXPECT_EQ(log.find("started kbusd"), log.rfind("started kbusd")) << log;
    EXPECT_EQ(log.find("SIGTERM: the run ends"), log.rfind("SIGTERM: the run ends")) << log;
  }
}

// The run itself killed (SIGKILL, as the out-of-memory killer ends it): every program
// of the run, what the toolbar started too, is gone within 5 s.
TEST_F(RunEnding, TheRunKilledTakesEveryProgramAlongWithin5s) {
  Run run;
  ASSERT_NO_FATAL_FAILURE(startUp(run, "killed"));
  ASSERT_TRUE(run.process.signal(SIGKILL));
  EXPECT_EQ(run.process.waitExit(kBoundMs), 128 + SIGKILL);
  std::vector<std::string> left;
  EXPECT_TRUE(waitUntil([&] {
    left = processesWith(markOf("killed"));
    return left.empty();
  }, 5000)) << "left running:" << listed(left);
}

}  // namespace
