// Starting the suite's programs and finding running ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include "apps/classbar/src/toolbar/util/process_util.h"
#include "platform/process/process.h"

namespace {

TEST(ProcessUtil, CommandLinesSplitAsTheProgramsReceiveThem) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {" --processname=overlayboard", {"--processname=overlayboard"}},
      {"  a\tb  ", {"a", "b"}},
      {" \"two words\" x", {"two words", "x"}},
      {" \"\"", {""}},
      {" C:\\dir\\file", {"C:\\dir\\file"}},
      {" a\\\"b", {"a\"b"}},
      {" \"a\\\\\" b", {"a\\", "b"}},
      {" \"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessUtil::SplitCommandLine(c.first), c.second) << c.first;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir.path().toStdString() + "/bin/spotlight";
    QDir().mkpath(dir.path() + "/bin");
    QFile f(QString::fromStdString(program));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    platform::set_process_launcher(&launcher);
  }
  void TearDown() override { platform::set_process_launcher(nullptr); }
  QTemporaryDir dir;
  std::string program;
  platform::RecordingLauncher launcher;
};

TEST_F(LaunchTest, StartsTheProgramInItsFolderWithSplitArguments) {
  ASSERT_TRUE(ProcessUtil::StartProcess(program, {"123", " --processname=overlayboard"}, true));
  ASSERT_TRUE(ProcessUtil::StartProcess(program, {}, false));
  const auto requests = launcher.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].program, program);
  EXPECT_EQ(requests[0].args, (std::vector<std::string>{"123", "--processname=overlayboard"}));
  EXPECT_EQ(requests[0].working_dir, dir.path().toStdString() + "/bin");
  EXPECT_TRUE(requests[1].args.empty());

  EXPECT_FALSE(ProcessUtil::StartProcess(program + "-missing", {}, true));
  launcher.set_succeed(false);
  EXPECT_FALSE(ProcessUtil::StartProcess(program, {}, true));
  EXPECT_EQ(launcher.requests().size(), 3u);
}

// A program name of this test's own, so the machine's other programs do not answer.
TEST(ProcessUtil, FindsAProcessByProgramNameWhateverTheCase) {
  QTemporaryDir dir;
  const std::string name = "PROBE" + std::to_string(getpid());
  const std::string lower = "probe" + std::to_string(getpid());
  const std::string renamed = dir.path().toStdString() + "/" + name;
  ASSERT_TRUE(QFile::copy("/bin/sleep", QString::fromStdString(renamed)));
  platform::LaunchRequest request;
  request.program = renamed;
  request.args = {"30"};
  const int pid = platform::spawn_process(request);
  ASSERT_GT(pid, 0);
  int found = -1;
  for (int i = 0; i < 100 && found == -1; ++i) {
    found = ProcessUtil::FindProcessId(lower + ".exe");
    if (found == -1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(found, pid);
  EXPECT_TRUE(ProcessUtil::IsProcessRunning("P" + lower.substr(1)));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_FALSE(ProcessUtil::IsProcessRunning(lower + ".exe"));
  EXPECT_EQ(ProcessUtil::FindProcessId(lower + "x.exe"), -1);
}

}  // namespace
