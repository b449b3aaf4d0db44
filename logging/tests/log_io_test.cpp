#include "logging/log_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

#include "logging/tests/log_test_util.h"

namespace {

TEST(LogIoFile, KindZeroEndsAnOldLastLineFirst) {
  TempDir dir;
  const std::string path = dir.file("a.log");
  write_file(path, "old line");
  Log_IO_FILE io;
  ASSERT_EQ(0, io.open(path.c_str(), nullptr, 0, 0));
  io.puts("new\n");
  io.close();
  EXPECT_EQ("old line\nnew\n", read_file(path));

  write_file(path, "old line");
  ASSERT_EQ(0, io.open(path.c_str(), nullptr, 1, 0));  // binary append: as it is
  io.puts("new\n");
  io.close();
  EXPECT_EQ("old linenew\n", read_file(path));

  ASSERT_EQ(0, io.open(path.c_str(), nullptr, 2, 0));  // truncating kinds start empty
  io.puts("fresh\n");
  io.close();
  EXPECT_EQ("fresh\n", read_file(path));
}

TEST(LogIoFile, ClosedObjectDoesNothing) {
  Log_IO_FILE io;
  EXPECT_EQ(0u, io.write("x", 1));
  EXPECT_EQ(0, io.puts("x"));
  EXPECT_EQ(0, io.write_w(L"x"));
  EXPECT_EQ(-1, io.truncate());
  EXPECT_EQ(0u, io.size());
  EXPECT_EQ(nullptr, io.handle());
  TempDir dir;
  EXPECT_EQ(ENOENT, io.open(dir.file("missing/a.log").c_str(), nullptr, 0, 0));
  EXPECT_EQ(nullptr, io.handle());
}

TEST(LogIoFile, SizeCountsBufferedAndForeignBytes) {
  TempDir dir;
  const std::string path = dir.file("a.log");
  Log_IO_FILE io;
  ASSERT_EQ(0, io.open(path.c_str(), nullptr, 0, 0));
  io.puts("12345");
  EXPECT_EQ(5u, io.size());
  // Another writer appends to the same file: its bytes count once ours are flushed.
  Log_IO_FILE other;
  ASSERT_EQ(0, other.open(path.c_str(), nullptr, 1, 0));
  other.puts("abc");
  other.flush();
  io.flush();
  EXPECT_EQ(8u, io.size());
  io.puts("6");
  EXPECT_EQ(9u, io.size());
  io.write_w(L"\u00e9!");  // wide text is written as UTF-8
  io.flush();
  EXPECT_EQ("abc123456\xC3\xA9!", read_file(path));
}

TEST(LogIoFile, BackupCopiesThenTruncates) {
  TempDir dir;
  const std::string path = dir.file("App.log");
  Log_IO_FILE io;
  ASSERT_EQ(0, io.open(path.c_str(), nullptr, 0, 0));
  io.puts("line 1\n");
  ASSERT_EQ(0, io.backup_to(dir.file("copy.log").c_str()));
  EXPECT_EQ("line 1\n", read_file(dir.file("copy.log")));
  EXPECT_EQ("", read_file(path));

  io.puts("line 2\n");
  // Same path in another letter case: only truncates, makes no copy.
  ASSERT_EQ(0, io.backup_to(dir.file("APP.LOG").c_str()));
  EXPECT_FALSE(exists(dir.file("APP.LOG")));
  EXPECT_EQ("", read_file(path));

  io.puts("line 3\n");
  // A copy that cannot be made leaves the live file intact.
  EXPECT_NE(0, io.backup_to(dir.file("no/such/folder.log").c_str()));
  io.flush();
  EXPECT_EQ("line 3\n", read_file(path));
}

struct PathCase {
  const char* in;
  char sep;
  const char* normalized;
  const char* dirname;
  const char* basename;
};

TEST(LogPaths, NormalizeDirnameBasename) {
  const PathCase cases[] = {
      {"a\\\\b//c", '/', "a/b/c", "a/b/", "c"},
      {"/var//log/app.log", '/', "/var/log/app.log", "/var/log/", "app.log"},
      {"\\\\server\\\\share\\x", '/', "\\\\server/share/x", "\\\\server/share/", "x"},
      {"x/y", '\\', "x\\y", "x\\", "y"},
      {"plain", '/', "plain", "", "plain"},
  };
  for (const PathCase& c : cases) {
    std::string p = c.in;
    EXPECT_EQ(std::string(c.normalized).size(), normalize_path_separators(p, c.sep)) << c.in;
    EXPECT_EQ(c.normalized, p) << c.in;
    EXPECT_EQ(c.dirname, path_dirname(c.in, c.sep)) << c.in;
    EXPECT_EQ(c.basename, path_basename(c.in, c.sep)) << c.in;
  }
}

TEST(LogPaths, PrefixesAppendAndAbsolute) {
  std::vector<std::string> out;
  ASSERT_EQ(0, path_prefixes("C:/a/b/", out));
  EXPECT_EQ((std::vector<std::string>{"C:/a", "C:/a/b"}), out);
  out.clear();
  ASSERT_EQ(0, path_prefixes("\\\\server\\share\\x", out));
  EXPECT_EQ((std::vector<std::string>{"\\\\server", "\\\\server\\share", "\\\\server\\share\\x"}), out);
  out.clear();
  ASSERT_EQ(0, path_prefixes("/tmp/a", out));
  EXPECT_EQ((std::vector<std::string>{"/tmp", "/tmp/a"}), out);
  EXPECT_EQ(-1, path_prefixes("", out));

  std::string base = "/opt/app/";
  ASSERT_TRUE(path_append(base, "/log//a.log", '/'));
  EXPECT_EQ("/opt/app/log/a.log", base);
  std::string empty;
  ASSERT_TRUE(path_append(empty, "x\\y", '/'));
  EXPECT_EQ("x/y", empty);
  std::string longer(400, 'a');
  EXPECT_FALSE(path_append(longer, std::string(200, 'b'), '/'));

  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_TRUE(path_is_absolute("\\\\srv\\x"));
  EXPECT_TRUE(path_is_absolute("C:x"));
  EXPECT_FALSE(path_is_absolute("./log/a.log"));
  EXPECT_EQ(module_dir(LOG_MODULE_EXE) + "log/a.log", path_make_absolute("log/a.log", 0));
  EXPECT_EQ("/abs.log", path_make_absolute("/abs.log", 0));
}

TEST(LogPaths, MakeDirsAndListFiles) {
  TempDir dir;
  const std::string deep = dir.file("a/b/c");
  EXPECT_EQ(-1, make_path_dirs(deep, false, false));  // more than one missing
  EXPECT_FALSE(exists(dir.file("a")));
  EXPECT_EQ(0, make_path_dirs(deep, false, true));
  EXPECT_TRUE(exists(deep));
  EXPECT_EQ(0, make_path_dirs(deep, false, true));
  EXPECT_EQ(-1, make_path_dirs(deep, true, true));  // strict: it existed

  write_file(dir.file("app_1.log"), "");
  write_file(dir.file("app_2.log"), "");
  write_file(dir.file("other.log"), "");
  mkdir(dir.file("app_sub.log").c_str(), 0755);
  write_file(dir.file("app_sub.log/app_3.log"), "");
  std::vector<std::string> found;
  ASSERT_EQ(0, list_files(dir.path(), "app_*.log", found, true));
  std::sort(found.begin(), found.end());
  EXPECT_EQ((std::vector<std::string>{dir.file("app_1.log"), dir.file("app_2.log"),
                                      dir.file("app_sub.log/app_3.log")}),
            found);
  found.clear();
  EXPECT_NE(0, list_files(dir.path(), "zzz*", found, false));
  EXPECT_NE(0, list_files(dir.file("missing"), "*", found, false));
}

TEST(LogPaths, FileTimesAndVersion) {
  TempDir dir;
  const std::string f = dir.file("t");
  write_file(f, "x");
  ASSERT_TRUE(set_mtime(f, 1704190272));
  EXPECT_EQ("2024-01-02 10:11:12", file_mtime_text(f));
  EXPECT_EQ("2024", file_mtime_text(f, "%Y"));
  EXPECT_EQ("", file_mtime_text(dir.file("missing")));
  EXPECT_FALSE(file_version_text().empty());
  EXPECT_EQ("", file_version_text(dir.file("missing").c_str()));
}

TEST(LogMutex, ThreadMutexExcludes) {
  Log_Thread_Mutex m;
  EXPECT_EQ(-1, m.lock(-1));  // not open
  ASSERT_EQ(0, m.open("ignored"));
  EXPECT_EQ(nullptr, m.name());
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      m.lock(-1);
      ++counter;
      m.unlock();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(20000, counter);
}

TEST(LogMutex, ProcessMutexIsSharedByName) {
  const std::string name = "logtest_pm_" + std::to_string(getpid());
  Log_Win32_Process_Mutex mine(name.c_str(), true);
  EXPECT_STREQ(name.c_str(), mine.name());
  ASSERT_EQ(0, mine.lock(-1));

  // Another object of the same name (here: another process) cannot take it.
  const pid_t child = fork();
  if (child == 0) {
    Log_Win32_Process_Mutex theirs(name.c_str(), true);
    const int timed_out = theirs.lock(50);
    _exit(timed_out == ETIMEDOUT ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // In this process too, and it is free again after unlock.
  Log_Win32_Process_Mutex second(name.c_str(), true);
  std::atomic<int> result{-2};
  std::thread t([&] { result = second.lock(30); });
  t.join();
  EXPECT_EQ(ETIMEDOUT, result.load());
  EXPECT_EQ(EPERM, second.unlock());  // not held: nothing to release
  EXPECT_EQ(0, mine.unlock());
  EXPECT_EQ(0, second.lock(1000));
  EXPECT_EQ(0, second.unlock());
}

TEST(LogMutex, KilledHolderReleasesTheLock) {
  const std::string name = "logtest_kill_" + std::to_string(getpid());
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t child = fork();
  if (child == 0) {
    Log_Win32_Process_Mutex m(name.c_str(), true);
    m.lock(-1);
    char c = 1;
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  Log_Win32_Process_Mutex m(name.c_str(), true);
  EXPECT_EQ(ETIMEDOUT, m.lock(20));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(0, m.lock(2000));
  m.unlock();
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
