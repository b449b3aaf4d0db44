// The classbar program as a process under a real broker: one instance only, a
// crashed instance does not block the next, and the log lands beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "testsupport/broker_fixture.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "testsupport/hostile_shapes.h"
#include "testsupport/sanitizer_build.h"
#include "platform/process/process.h"
#include "testsupport/suite_layout.h"

namespace kbusd_test {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How long the toolbar may take to come up, to handle a word or to end: whether it
// does at all, not how fast. A sanitizer build's toolbar is several times slower: at a
// load of about 30 it took 7.6 to 11.8 s from its start to its first requests, where
// the ordinary build took 0.8 to 2.9 s.
constexpr int kBoundMs = 10000 * testsupport::kSanitizerSlowdown;

// Exit status of the child within `ms`, or -1 (the child is then still running).
int waitChild(int pid, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

class ClassbarProcessTest : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    unsetenv("DISPLAY");  // the toolbars started here take no key of a real desktop
    folder = home.path() + "/suite/classbar/bin";
    program = folder + "/classbar";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/config")));
    testsupport::copyProgram(CLASSBAR_PATH, folder);
    std::ofstream(folder + "/config/config.xml") << clientConfigXml("toolbar");
    ASSERT_TRUE(peerLogin(peer, port(), "peer"));
    ASSERT_TRUE(peerSubscribe(peer, "peer", "shared-bussiness-0"));
  }
  void TearDown() override {
    for (int pid : children)
      if (waitChild(pid, 0) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    BrokerTest::TearDown();
  }

  // Started from the home folder, not from the program's.
  int start() {
    platform::LaunchRequest request;
    request.program = program;
    request.working_dir = home.path();
    const int pid = platform::spawn_process(request);
    if (pid > 0) children.push_back(pid);
    return pid;
  }

  // True when the toolbar's start-up requests for the user and the classes reached
  // the peer.
  bool startupRequestsSeen(int ms = kBoundMs) {
    KBUS::kbus_requestMsg frame;
    while (peer.readFrameOfType(frame, 100, "shared-bussiness-0", ms))
      if (frame.getMsgBody().find("homeRequestUserClass") != std::string::npos) return true;
    return false;
  }

  std::string logText() const { return readFile(folder + "/log/Orvo_VEXA_Toolbar.log"); }

  // How often `part` is in the log.
  int logCount(const std::string& part) const {
    const std::string log = logText();
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + part.size())) ++n;
    return n;
  }

  // Waits at most kBoundMs for `n` lines with `part` in the log.
  bool logged(const std::string& part, int n) const {
    for (int waited = 0; waited < kBoundMs && logCount(part) < n; waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return logCount(part) >= n;
  }

  // A word the hub logs on the GUI thread: once its line is there, whatever the
  // messages before it posted to the hub has been handled.
  bool hubCaughtUp() {
    const std::string line = "WndController::event()----type=SET_TOOLBAR_VISIBLE, state=1";
    const int n = logCount(line) + 1;
    return peer.send(makeFrame(100, "shared-bussiness-0",
                               testsupport::businessBody("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1}})"))) &&
           logged(line, n);
  }

  // The home application's login word for `uid`, as the stand-in sends it.
  bool sendLogin(const std::string& uid) {
    return peer.send(makeFrame(100, "shared-bussiness-0",
                               testsupport::businessBody("home", R"({"directives":"homeUserLoginSuccess",)"
                                                         R"("arg":{"userInfo":{"uid":")" + uid +
                                                         R"(","nick_name":"王老师","sso_tgt":"t"}}})")));
  }

  std::string folder, program;
  RawClient peer;
  std::vector<int> children;
};

// As ./suite run starts it: no registry value names the data root, so a teacher's
// settings land in the user's data folder (never at the root of the file system);
// the guide shows at the teacher's first login only, also after a restart.
TEST_F(ClassbarProcessTest, ATeachersSettingsLandInTheDataFolderAndOutliveARestart) {
  const std::string uid = "t" + std::to_string(getpid());
  const std::string settings = home.path() + "/home/.local/share/melnis/LoginUser/" + uid + ".data";
  const std::string guide = "WndController::event()----type=SHOW_GUIDE_DLG";
  const std::string login = "Type=home,Data={\"directives\":\"homeUserLoginSuccess\"";
  int pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(startupRequestsSeen());
  ASSERT_TRUE(sendLogin(uid));
  ASSERT_TRUE(logged(guide, 1));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(settings)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString("/melnis/LoginUser/" + uid + ".data")));
  kill(pid, SIGTERM);
  ASSERT_EQ(waitChild(pid, kBoundMs), 0);

  pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(startupRequestsSeen());
  ASSERT_TRUE(sendLogin(uid));
  ASSERT_TRUE(hubCaughtUp());
  EXPECT_EQ(logCount(login), 2);
  EXPECT_EQ(logCount(guide), 1);
  EXPECT_EQ(logCount("cannot make"), 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(waitChild(pid, kBoundMs), 0);
}

// A data root that cannot be made: one error line naming it, the session goes on,
// and the teacher's second login of the session shows no guide.
TEST_F(ClassbarProcessTest, AnUnwritableDataRootCostsOneLineAndTheSessionGoesOn) {
  std::ofstream(home.path() + "/not-a-folder") << "x";
  const std::string data = home.path() + "/not-a-folder/share";
  setenv("XDG_DATA_HOME", data.c_str(), 1);  // the started toolbar's data folder
  const int pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(startupRequestsSeen());
  ASSERT_TRUE(sendLogin("t1"));
  ASSERT_TRUE(logged("ConfigManager::loadUserSettings()----cannot make the folder " + data + "/melnis/LoginUser", 1));
  ASSERT_TRUE(sendLogin("t1"));
  ASSERT_TRUE(hubCaughtUp());
  EXPECT_EQ(logCount("Type=home,Data={\"directives\":\"homeUserLoginSuccess\""), 2);
  EXPECT_EQ(logCount("WndController::event()----type=SHOW_GUIDE_DLG"), 1);
  EXPECT_EQ(logCount("cannot make the folder"), 1);
  ASSERT_EQ(waitChild(pid, 0), -1) << "the toolbar ended";
  kill(pid, SIGTERM);
  EXPECT_EQ(waitChild(pid, kBoundMs), 0);
}

TEST_F(ClassbarProcessTest, RunsAsOneInstanceAndLogsBesideTheProgram) {
  const int first = start();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(startupRequestsSeen());
  EXPECT_NE(logText().find("Orvo_VEXA_Toolbar::Run!"), std::string::npos);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(home.path() + "/log")));

  const std::string before = logText();
  testsupport::ChildProcess second;
  ASSERT_TRUE(second.start(program, {}, home.path() + "/second.out", home.path()));
  EXPECT_EQ(second.waitExit(5000 * testsupport::kSanitizerSlowdown), 0);
  EXPECT_TRUE(peer.quietFor(1000));  // no second client asked for anything
  EXPECT_EQ(logText(), before);
  // Its one line says so, for whoever started it (suite-run reads it).
  EXPECT_NE(second.output().find("classbar: already runs (pid " + std::to_string(first) + "); this start ends\n"),
            std::string::npos) << second.output();

  // A killed toolbar leaves nothing behind that stops the next one.
  kill(first, SIGKILL);
  EXPECT_EQ(waitChild(first, 5000), 128);
  const int third = start();
  ASSERT_GT(third, 0);
  ASSERT_TRUE(startupRequestsSeen());
  kill(third, SIGTERM);
  EXPECT_EQ(waitChild(third, kBoundMs), 0);
}

// Every word the toolbar dispatches on, with each wrong shape in each member it
// reads, from a client of our own (on the shared topic, a retained core-service
// topic and as plain messages), and text that is not JSON: the toolbar stays
// up, writes no dump, names every refused message in its log, and still
// answers a valid word.
TEST_F(ClassbarProcessTest, WrongShapesOfEveryWordChangeNothingAndTheToolbarStillAnswers) {
  const int pid = start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(startupRequestsSeen());
  RawClient hostile;
  ASSERT_TRUE(peerLogin(hostile, port(), "hostile"));
  auto send = [&](const KBUS::kbus_requestMsg& frame) {
    const bool sent = hostile.send(frame);
    for (KBUS::kbus_requestMsg answer; hostile.readFrame(answer, 0);) {
    }
    return sent;
  };
  struct Row {
    std::string topic;  // "" for a plain message on the shared topic
    std::string type;
    std::string templ;            // "$" takes the shape
    std::string directive, path;  // what the refusal names
    std::set<std::string> taken;  // shapes that are no fault here
  };
  const std::set<std::string> anyText{"string", "digit string", "null", "missing", "2^31", "2^63", "1e308",
                                      "NaN text", "negative", "control bytes", "invalid UTF-8"};
  const std::set<std::string> optional{"null", "missing"};
  const std::set<std::string> anyInt{"null", "missing", "negative"};
  const std::string shared = "shared-bussiness-0";
  const std::vector<Row> rows = {
      {shared, "toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":$}})", "setToolbarVisible", "arg.visible", anyInt},
      {shared, "toolbar", R"({"directives":"omraSetToolbarVisible","arg":{"visible":$}})", "omraSetToolbarVisible", "arg.visible", anyInt},
      {shared, "toolbar", R"({"directives":"yarvDpiScale","arg":{"visible":$}})", "yarvDpiScale", "arg.visible", anyInt},
      {shared, "toolbar", R"({"directives":"setToolbarState","arg":{"state":$,"uuid":"u"}})", "setToolbarState", "arg.state", anyInt},
      {shared, "toolbar", R"({"directives":"setToolbarState","arg":{"state":1,"uuid":$}})", "setToolbarState", "arg.uuid", anyText},
      {shared, "toolbar", R"({"directives":"whiteboardState","arg":{"state":$}})", "whiteboardState", "arg.state", anyInt},
      {shared, "toolbar", R"({"directives":"setFullscreen","arg":{"from":"netpad","fullscreen":$}})", "setFullscreen", "arg.fullscreen", anyInt},
      {shared, "toolbar", R"({"directives":"setFullscreen","arg":{"from":$,"fullscreen":0}})", "setFullscreen", "arg.from", anyText},
      {shared, "toolbar", R"({"directives":"switchTools","arg":{"tool":$,"color":1}})", "switchTools", "arg.tool", anyText},
      {shared, "toolbar", R"({"directives":"clearScreen","arg":{"from":$}})", "clearScreen", "arg.from", anyText},
      {shared, "toolbar", R"({"directives":"addImageWindow","arg":{"windowList":$}})", "addImageWindow", "arg.windowList", {"array", "null", "missing"}},
      {shared, "toolbar", R"({"directives":"SendInteractMsg","args":{"type":$}})", "SendInteractMsg", "args.type", {}},
      {shared, "Toolbar", R"({"directives":$,"arg":{}})", "", "directives", anyText},
      {shared, "home", R"({"directives":"homeAppNavList","arg":{"current_nav":{"name":$}}})", "homeAppNavList", "arg.current_nav.name", anyText},
      {shared, "home", R"({"directives":"homeToolbarShow","arg":{"buttom":$}})", "homeToolbarShow", "arg.buttom", anyInt},
      {shared, "home", R"({"directives":"userUpdatePhaseAndSubject","arg":{"phaseCode":"03","phaseName":$}})", "userUpdatePhaseAndSubject", "arg.phaseName", anyText},
      {shared, "home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"uid":$,"nick_name":"n"}}})", "homeResponseUserInfo", "arg.userInfo.uid", anyText},
      {shared, "home", R"({"directives":"homeResponseUserClass","arg":{"classlist":$}})", "homeResponseUserClass", "arg.classlist", optional},
      {shared, "ppt-addin", R"({"directives":"pptInfo","arg":$})", "pptInfo", "arg", optional},
      {shared, "ppt-addin", R"({"directives":"initCtrlWindows","arg":{"processid":$}})", "initCtrlWindows", "arg.processid", anyText},
      {shared, "pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":$}})", "moduleEntranceControl", "arg.toolbarShowModule", {"array", "null", "missing"}},
      {shared, "pollbox", R"({"directives":"interactionStatus","arg":{"mode":$,"status":1}})", "interactionStatus", "arg.mode", anyInt},
      {shared, "pollbox", R"({"directives":"interactionScreenStatus","arg":{"status":$}})", "interactionScreenStatus", "arg.status", anyInt},
      {"core-service-persistent", "any", R"({"directives":"serviceStatus","arg":{"teachStatus":$}})", "serviceStatus", "arg.teachStatus", anyInt},
      {"core-service-persistent", "any", R"({"directives":"serviceStatus","arg":{"justSink":{"isPaused":$}}})", "serviceStatus", "arg.justSink.isPaused", {"null", "missing", "negative", "2^31", "2^63", "1e308"}},
      {"", "", R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":$,"from":"desktop"}})", "goto", "arg.pageIndex",
       {"string", "digit string", "null", "missing", "1e308", "NaN text", "control bytes", "invalid UTF-8"}},
      {"", "", R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":"2","from":$}})", "goto", "arg.from", anyText},
  };
  std::map<std::string, int> expected;  // directive and path -> refused messages
  for (const Row& row : rows)
    for (const auto& shape : testsupport::wrongShapes()) {
      const std::string data = testsupport::withShape(row.templ, shape);
      const KBUS::kbus_requestMsg frame =
          row.topic.empty() ? KBUS::kbus_requestMsg(100, shared, data, 0, 0, "0101")
                            : makeFrame(100, row.topic, testsupport::businessBody(row.type, data));
      ASSERT_TRUE(send(frame)) << row.path << " " << shape.name;
      expected["directive \"" + row.directive + "\": " + row.path] += row.taken.count(shape.name) == 0;
    }
  for (const std::string& text : testsupport::brokenTexts()) {
    ASSERT_TRUE(send(makeFrame(100, shared, testsupport::businessBody("toolbar", text))));
    ASSERT_TRUE(send(KBUS::kbus_requestMsg(100, shared, text, 0, 0, "0101")));
  }

  auto refusals = [&](const std::string& part) {
    const std::string log = logText();
    int n = 0;
    for (size_t at = 0; (at = log.find("bus message refused:", at)) != std::string::npos;) {
      const size_t end = log.find('\n', at);
      n += log.substr(at, end == std::string::npos ? std::string::npos : end - at).find(part) != std::string::npos;
      at = end;
    }
    return n;
  };
  auto waitFor = [&](const std::function<bool()>& done) {
    for (int waited = 0; waited < 15000 * testsupport::kSanitizerSlowdown && !done(); waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
  };
  for (const auto& e : expected)
    EXPECT_TRUE(waitFor([&] { return refusals(e.first) >= e.second || waitChild(pid, 0) != -1; }))
        << e.first << " " << refusals(e.first) << " of " << e.second;
  const int broken = 2 * static_cast<int>(testsupport::brokenTexts().size());
  EXPECT_TRUE(waitFor([&] { return refusals("not JSON") >= broken || waitChild(pid, 0) != -1; }))
      << "not JSON: " << refusals("not JSON") << " of " << broken;
  ASSERT_EQ(waitChild(pid, 0), -1) << "the toolbar ended";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();

  // A valid word still works: the toolbar asks the home application again.
  for (KBUS::kbus_requestMsg frame; peer.readFrame(frame, 0);) {
  }
  ASSERT_TRUE(send(makeFrame(100, shared, testsupport::businessBody("home", R"({"directives":"homeUserUpdateUserInfo"})"))));
  KBUS::kbus_requestMsg frame;
  bool asked = false;
  while (!asked && peer.readFrameOfType(frame, 100, shared, kBoundMs))
    asked = frame.getMsgBody().find("homeRequestUserInfo") != std::string::npos;
  EXPECT_TRUE(asked);
  kill(pid, SIGTERM);
  EXPECT_EQ(waitChild(pid, kBoundMs), 0);
}

}  // namespace
}  // namespace kbusd_test
