#include "platform/named_lock.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/named_lock_XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

// The second holder also learns who holds it, and says so in its one line.
TEST_F(NamedLockTest, SecondHolderSeesAlreadyExists) {
  NamedLock first("Global\\folio board");
  ASSERT_TRUE(first.held());
  EXPECT_FALSE(first.already_exists());
  EXPECT_EQ(first.holder(), 0);
  NamedLock second("Global\\folio board");
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(second.already_exists());
  EXPECT_EQ(second.holder(), getpid());
  testing::internal::CaptureStderr();
  say_already_running("board", second);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "board: already runs (pid " + std::to_string(getpid()) + "); this start ends\n");
  EXPECT_EQ(NamedLock::lock_path("a/b\\c"), dir_ + "/a_b_c.lock");
}

TEST_F(NamedLockTest, OtherProcessAndKilledHolder) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    NamedLock held("instance");
    char c = held.held() ? '1' : '0';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  {
    NamedLock mine("instance");
    EXPECT_TRUE(mine.already_exists());
    EXPECT_EQ(mine.holder(), child);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  NamedLock after("instance");  // the kernel released the dead holder's lock
  EXPECT_TRUE(after.held());
}
