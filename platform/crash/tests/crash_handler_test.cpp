#include "platform/crash/crash_handler.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/crashtest.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs `body` in a forked child and returns its wait status.
  template <typename F>
  int run_child(F body) {
    pid_t pid = fork();
    if (pid == 0) {
      struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      body();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  std::vector<std::string> files() const {
    std::vector<std::string> out;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
    return out;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  platform::CrashHandlerOptions options() const {
    platform::CrashHandlerOptions o;
    o.folder = dir_;
    return o;
  }

  std::string dir_;
};

// Names a dump after the thread that writes it, so two writers could not collide.
void name_by_thread(char* out, size_t size, const platform::CrashTime& t, void*) {
  char prefix[32] = "dump_";
  long tid = static_cast<long>(syscall(SYS_gettid));
  int n = 5;
  char digits[20];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + tid % 10);
    tid /= 10;
  } while (tid);
  while (k) prefix[n++] = digits[--k];
  prefix[n] = '\0';
  platform::crash_format_name(out, size, prefix, '-', t);
}

TEST_F(CrashHandlerTest, SegfaultWritesDumpThenDiesBySignal) {
  int status = run_child([&] {
    platform::install_crash_handler(options());
    volatile uintptr_t where = 16;
    *reinterpret_cast<volatile int*>(where) = 1;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto names = files();
  ASSERT_EQ(names.size(), 1u);
  // Default name: program name, date and time.
  EXPECT_EQ(names[0].rfind("platform_crash_test_", 0), 0u) << names[0];
  EXPECT_EQ(names[0].size(), std::string("platform_crash_test_20240305_070809.dmp").size());
  std::string dump = read(dir_ + "/" + names[0]);
  EXPECT_NE(dump.find("signal: 11 (SIGSEGV)"), std::string::npos);
  EXPECT_NE(dump.find("fault address: 0x10\n"), std::string::npos);
  EXPECT_NE(dump.find("thread id: "), std::string::npos);
  EXPECT_NE(dump.find("backtrace:\n0x"), std::string::npos);
  EXPECT_NE(dump.find("maps:\n"), std::string::npos);
  EXPECT_NE(dump.find("[stack]"), std::string::npos);
}

TEST_F(CrashHandlerTest, UncaughtExceptionEndsInAbortWithDump) {
  int status = run_child([&] {
    platform::install_crash_handler(options());
    std::thread([] { throw std::runtime_error("boom"); }).join();
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  auto names = files();
  ASSERT_EQ(names.size(), 1u);
  std::string dump = read(dir_ + "/" + names[0]);
  EXPECT_NE(dump.find("signal: 6 (SIGABRT)"), std::string::npos);
  EXPECT_NE(dump.find("reason: std::terminate"), std::string::npos);
}

TEST_F(CrashHandlerTest, TwoThreadsCrashingAtOnceWriteOneDump) {
  int status = run_child([&] {
    auto o = options();
    o.file_name = name_by_thread;
    platform::install_crash_handler(o);
    std::atomic<int> ready{0};
    auto crash = [&] {
      platform::crash_alt_stack_for_this_thread();
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      volatile uintptr_t where = 16;
      *reinterpret_cast<volatile int*>(where) = 1;
    };
    std::thread a(crash), b(crash);
    a.join();
    b.join();
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(files().size(), 1u);
}

// Deep enough to overflow any thread's stack; the volatile frame and the condition
// keep the compiler from turning it into a loop.
volatile bool g_bottom = false;
int descend(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (g_bottom) return frame[0];
  return descend(depth + 1) + frame[0];
}

TEST_F(CrashHandlerTest, StackOverflowOnAStartedThreadWritesDump) {
  int status = run_child([&] {
    platform::install_crash_handler(options());
    platform::start_thread([] { descend(0); }).join();
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  auto names = files();
  ASSERT_EQ(names.size(), 1u) << "no dump: the overflowing thread had no signal stack";
  std::string dump = read(dir_ + "/" + names[0]);
  EXPECT_NE(dump.find("signal: 11 (SIGSEGV)"), std::string::npos);
  // Written by the overflowing thread, not the main one.
  EXPECT_EQ(dump.find("thread id: " + std::to_string(getpid()) + "\n"), std::string::npos);
}

TEST_F(CrashHandlerTest, UploaderGetsDumpPathAndIsAwaited) {
  int status = run_child([&] {
    auto o = options();
    o.folder = dir_ + "/dumps";
    mkdir(o.folder.c_str(), 0755);
    o.uploader = {"/bin/sh", "-c", "cp \"$0\" \"" + dir_ + "/uploaded\""};
    platform::install_crash_handler(o);
    raise(SIGBUS);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGBUS);
  // The crashing process waited for the uploader, so its copy is complete now.
  std::string uploaded = read(dir_ + "/uploaded");
  EXPECT_NE(uploaded.find("signal: 7 (SIGBUS)"), std::string::npos);
}

TEST_F(CrashHandlerTest, SlowUploaderIsKilledAfterTheTimeLimit) {
  auto start = std::chrono::steady_clock::now();
  int status = run_child([&] {
    auto o = options();
    o.uploader = {"/bin/sh", "-c", "exec sleep 30"};
    o.uploader_timeout_ms = 200;
    platform::install_crash_handler(o);
    raise(SIGFPE);
  });
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGFPE);
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(CrashHandlerTest, UninstallRestoresDefaultAction) {
  int status = run_child([&] {
    platform::install_crash_handler(options());
    platform::uninstall_crash_handler();
    raise(SIGILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGILL);
  EXPECT_TRUE(files().empty());
}

TEST(CrashTimeTest, BreaksDownEpochSecondsWithOffset) {
  struct Case {
    int64_t seconds;
    long offset;
    const char* name;
  } cases[] = {
      {1709622489, 0, "x_20240305_070809.dmp"},          // 2024-03-05 07:08:09 UTC
      {1709622489 - 8 * 3600, 8 * 3600, "x_20240305_070809.dmp"},
      {0, 0, "x_19700101_000000.dmp"},
      {951782400, 0, "x_20000229_000000.dmp"},           // leap day
      {1704067200, -3600, "x_20231231_230000.dmp"},      // offset crosses the year
  };
  for (const auto& c : cases) {
    char out[64];
    platform::crash_format_name(out, sizeof(out), "x", '_',
                                platform::crash_time_from_epoch(c.seconds, c.offset));
    EXPECT_STREQ(out, c.name) << c.seconds;
  }
}

TEST(CrashTimeTest, FormatNameTruncatesToTheBuffer) {
  char out[8];
  platform::crash_format_name(out, sizeof(out), "program", '_', platform::CrashTime{});
  EXPECT_STREQ(out, "program");
}

}  // namespace
