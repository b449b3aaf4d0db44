// Crash handling in running programs. Each program that installs the crash handler,
// started from a copy of the suite's layout and logged in to a test broker: a crash
// leaves its dump beside the program, and the uploader laid out there sends it to the
// crash-report service (a loopback stand-in); every thread of it but those Qt starts
// itself has a signal stack, so that a stack overflow there still leaves a dump. The
// same for the threads of the suite's workers that no program runs from its start (the
// HTTP tool's), in the threads probe.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/http/tests/loopback_http_server.h"
#include "platform/crash/crash_handler.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/broker_process.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/suite_layout.h"
#include "testsupport/temp_home.h"
#include "testsupport/x_session.h"

namespace {

namespace fs = std::filesystem;

// The threads Qt starts itself in the suite's programs, which have no signal stack
// (services/README.md names them): the X event reader, the D-Bus connection and the
// QML loader.
const std::set<std::string> kQtThreads{"QXcbEventQueue", "QDBusConnection", "QQmlThread"};

// The crash handler's answers of each thread in `tids` of `program` to the signal-stack
// report signal: "yes" or "no", "gone" for a thread that ended meanwhile, "" for one
// that did not answer within 5 s. A thread asked before it ran at all (just started,
// on a loaded machine) answers "no" as its stack comes first thing in its body: one
// that says "no" is asked again a moment later, and its second answer counts.
std::map<long, std::string> signalStacks(testsupport::ChildProcess& program, const std::set<long>& tids) {
  const auto answers = [&](long tid) {
    const std::regex line("signal stack of thread " + std::to_string(tid) + ": (yes|no)\n");
    const std::string out = program.output();
    std::vector<std::string> said;
    for (std::sregex_iterator m(out.begin(), out.end(), line), end; m != end; ++m) said.push_back((*m)[1]);
    return said;
  };
  std::map<long, std::string> result;
  for (long tid : tids) result[tid] = "";
  for (int round = 1; round <= 2; ++round) {
    std::set<long> asked;
    for (auto& [tid, answer] : result) {
      if (round == 2 && answer != "no") continue;
      if (syscall(SYS_tgkill, program.pid(), tid, platform::crash_stack_report_signal()) == 0)
        asked.insert(tid);
      else
        answer = "gone";
    }
    testsupport::waitUntil([&] {
      for (long tid : asked)
        if (answers(tid).size() < static_cast<size_t>(round)) return false;
      return true;
    }, 5000);
    for (long tid : asked) {
      const std::vector<std::string> said = answers(tid);
      const bool alive = fs::exists("/proc/" + std::to_string(program.pid()) + "/task/" + std::to_string(tid));
      result[tid] = said.size() >= static_cast<size_t>(round) ? said.back() : alive ? "" : "gone";
    }
    if (round == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return result;
}

struct Program {
  const char* name;      // the program file, and its dumps' prefix
  const char* folder;    // under the layout
  const char* config;    // its bus configuration, under the folder
  const char* clientId;  // its name on the bus
};

void PrintTo(const Program& p, std::ostream* out) { *out << p.name; }

// The program from a copy of the layout, under a test broker, with its crash reports
// going to a loopback stand-in of the service: start() starts it and waits for its login.
class LaidOutProgram : public ::testing::TestWithParam<Program> {
 protected:
  LaidOutProgram()
      : broker(home.path() + "/kbusd"), service([](const testhttp::Request&) {
          testhttp::Response r;
          r.body = "{\"id\":\"1\"}";
          return r;
        }) {}

  // On a private X desktop (as a teacher runs it) or, without one, offscreen. False
  // (with a failure) when it did not start or log in.
  bool start(bool onX) {
    const Program& p = GetParam();
    if (onX) {
      if (!x.start()) {
        ADD_FAILURE() << x.error();
        return false;
      }
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      ::unsetenv("DISPLAY");
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (!broker.start()) {
      ADD_FAILURE() << "the broker did not start";
      return false;
    }
    folder = home.path() + "/suite/" + p.folder;
    testsupport::copySuiteLayout(SUITE_LAYOUT_DIR, home.path() + "/suite");
    EXPECT_TRUE(fs::exists(folder + "/crash_uploader")) << "no uploader laid out beside " << p.name;
    // The copy may be a hard link into the build's layout: replaced, not written through.
    fs::remove(folder + "/" + p.config);
    std::ofstream(folder + "/" + p.config) << kbusd_test::clientConfigXml(p.clientId);

    ::setenv("FOLIO_CRASH_REPORT_BASE", service.url("").c_str(), 1);
    struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!program.start(folder + "/" + p.name, {}, home.path() + "/" + p.name + ".out")) {
      ADD_FAILURE() << "cannot start " << p.name;
      return false;
    }
    // Logged in: the program has put its own crash handler back over the bus library's.
    const std::string loggedIn = std::string(" : ") + p.clientId + ")";
    const bool in = testsupport::waitUntil(
        [&] { return broker.logText().find(loggedIn) != std::string::npos; }, 30000);
    EXPECT_TRUE(in) << program.output();
    return in;
  }

  kbusd_test::TempHome home;
  testsupport::XSession x;
  kbusd_test::BrokerProcess broker;
  testhttp::Server service;
  testsupport::ChildProcess program;
  std::string folder;
};

TEST_P(LaidOutProgram, ACrashDumpReachesTheReportServiceThroughTheUploaderBesideTheProgram) {
  const Program& p = GetParam();
  ASSERT_TRUE(start(false));
  program.signal(SIGSEGV);
  // The crashing program waits for its uploader (at most 60 s).
  EXPECT_EQ(program.waitExit(70000), 128 + SIGSEGV) << program.output();

  std::vector<std::string> dumps;
  const std::regex dumpName(std::string(p.name) + R"(_\d{8}_\d{6}\.dmp)");
  for (const auto& entry : fs::directory_iterator(folder))
    if (std::regex_match(entry.path().filename().string(), dumpName)) dumps.push_back(entry.path().filename());
  ASSERT_EQ(dumps.size(), 1u) << program.output();
  const std::string dump = testsupport::readFile(folder + "/" + dumps[0]);
  EXPECT_NE(dump.find("SIGSEGV"), std::string::npos);

  ASSERT_EQ(service.request_count(), 1u) << program.output();
  const testhttp::Request request = service.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target.rfind("/api/8/minidump/", 0), 0u) << request.target;
  const auto parts = testhttp::parse_multipart(request);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].filename, dumps[0]);
  EXPECT_EQ(parts[1].data, dump);
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitizerStacks = true;
#else
constexpr bool kSanitizerStacks = false;
#endif
#ifdef __SANITIZE_THREAD__
// The thread sanitizer holds a signal back until its thread next calls into the C
// library: a thread waiting elsewhere may not answer in time.
constexpr bool kLateAnswers = true;
#else
constexpr bool kLateAnswers = false;
#endif

// Each thread, by the name it has in /proc, read once it was asked (a thread the suite
// starts has the name of the thread that started it; Qt names its threads a moment
// after they start): a signal stack on every one but Qt's own.
TEST_P(LaidOutProgram, EveryThreadButThoseQtStartsItselfHasASignalStack) {
  ASSERT_TRUE(start(true));
  const std::string tasks = "/proc/" + std::to_string(program.pid()) + "/task/";
  std::set<long> tids;
  for (const auto& entry : fs::directory_iterator(tasks)) tids.insert(std::stol(entry.path().filename().string()));
  int suiteThreads = 0;
  for (const auto& [tid, answer] : signalStacks(program, tids)) {
    std::string name = testsupport::readFile(tasks + std::to_string(tid) + "/comm");
    if (answer == "gone" || name.empty() || (answer.empty() && kLateAnswers)) continue;
    name.pop_back();  // the line's end
    const bool qts = kQtThreads.count(name) != 0;
    suiteThreads += qts ? 0 : 1;
    // The address sanitizer gives every thread a signal stack, Qt's too.
    if (qts && kSanitizerStacks) continue;
    EXPECT_EQ(answer, qts ? "no" : "yes") << "thread " << tid << " (" << name << ")\n" << program.output();
  }
  // The main thread, the logger's or the bus client's three at least.
  EXPECT_GE(suiteThreads, 4);
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitExit(10000), 0) << program.output();
}

INSTANTIATE_TEST_SUITE_P(LaidOutPrograms, LaidOutProgram,
                         ::testing::Values(Program{"classbar", "classbar/bin", "config/config.xml", "toolbar"},
                                           Program{"folioboard", "folioboard/bin", "config/folio_config.xml",
                                                   "folioboard"},
                                           Program{"overlayboard", "overlayboard", "config/config.xml",
                                                   "overlayboard"},
                                           Program{"spotlight", "classbar/bin", "config/config2.xml", "spotlight"}),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// The threads probe prints the threads each worker started ("<worker>: <tid> ...").
class ThreadsProbe : public kbusd_test::BrokerTest {};

TEST_F(ThreadsProbe, TheThreadsOfTheLoggerTheHttpToolAndTheBusClientHaveSignalStacks) {
  const std::string bin = home.path() + "/probe";
  testsupport::copyProgram(THREADS_PROBE_PATH, bin);
  const std::string config = home.path() + "/probe.xml";
  std::ofstream(config) << kbusd_test::clientConfigXml("probe");
  testsupport::ChildProcess probe;
  ASSERT_TRUE(probe.start(bin + "/threads-probe", {"--config", config}, home.path() + "/probe.out", bin));
  ASSERT_TRUE(testsupport::waitUntil([&] { return probe.output().find("ready\n") != std::string::npos; }, 30000))
      << probe.output();

  std::map<long, std::string> workers;
  std::istringstream lines(probe.output());
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream ids(line.substr(colon + 1));
    for (long tid; ids >> tid;) workers[tid] = line.substr(0, colon);
  }
  std::set<std::string> started;
  std::set<long> tids;
  for (const auto& [tid, worker] : workers) {
    started.insert(worker);
    tids.insert(tid);
  }
  EXPECT_EQ(started, (std::set<std::string>{"logger", "http tool", "bus client"})) << probe.output();
  for (const auto& [tid, answer] : signalStacks(probe, tids))
    EXPECT_EQ(answer, "yes") << "thread " << tid << " of the " << workers[tid] << "\n" << probe.output();
  probe.signal(SIGTERM);
  EXPECT_EQ(probe.waitExit(10000), 0) << probe.output();
}

}  // namespace
