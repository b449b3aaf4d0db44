// The classbar program as a process under a real broker: one instance only, a
// crashed instance does not block the next, and the log lands beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "testsupport/broker_fixture.h"
#include "testsupport/hand_encoded.h"
#include "platform/process/process.h"

namespace kbusd_test {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    ASSERT_TRUE(QFile::copy(CLASSBAR_PATH, QString::fromStdString(program)));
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
  bool startupRequestsSeen(int ms = 10000) {
    KBUS::kbus_requestMsg frame;
    while (peer.readFrameOfType(frame, 100, "shared-bussiness-0", ms))
      if (frame.getMsgBody().find("homeRequestUserClass") != std::string::npos) return true;
    return false;
  }

  std::string logText() const { return readFile(folder + "/log/Orvo_VEXA_Toolbar.log"); }

  std::string folder, program;
  RawClient peer;
  std::vector<int> children;
};

TEST_F(ClassbarProcessTest, RunsAsOneInstanceAndLogsBesideTheProgram) {
  const int first = start();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(startupRequestsSeen());
  EXPECT_NE(logText().find("Orvo_VEXA_Toolbar::Run!"), std::string::npos);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(home.path() + "/log")));

  const std::string before = logText();
  const int second = start();
  ASSERT_GT(second, 0);
  EXPECT_EQ(waitChild(second, 5000), 0);
  EXPECT_TRUE(peer.quietFor(1000));  // no second client asked for anything
  EXPECT_EQ(logText(), before);

  // A killed toolbar leaves nothing behind that stops the next one.
  kill(first, SIGKILL);
  EXPECT_EQ(waitChild(first, 5000), 128);
  const int third = start();
  ASSERT_GT(third, 0);
  ASSERT_TRUE(startupRequestsSeen());
  kill(third, SIGTERM);
  EXPECT_EQ(waitChild(third, 10000), 0);
}

}  // namespace
}  // namespace kbusd_test
