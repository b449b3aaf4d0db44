#include "platform/paths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {
struct EnvGuard {
  std::string name;
  std::string old;
  bool had;
  EnvGuard(const char* n, const char* value) : name(n) {
    const char* o = std::getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (value) setenv(n, value, 1); else unsetenv(n);
  }
  ~EnvGuard() {
    if (had) setenv(name.c_str(), old.c_str(), 1); else unsetenv(name.c_str());
  }
};
}  // namespace

TEST(Paths, Separators) {
  EXPECT_EQ(to_slash("C:\\a\\b/c"), "C:/a/b/c");
  EXPECT_TRUE(is_separator('\\'));
  EXPECT_TRUE(is_separator('/'));
  EXPECT_FALSE(is_separator(':'));
}

TEST(Paths, ProgramFolderAndName) {
  EXPECT_EQ(program_name(), "platform_tests");
  EXPECT_EQ(program_dir() + "/platform_tests", program_path());
  EXPECT_EQ(module_dir(reinterpret_cast<const void*>(&program_dir)), program_dir());
}

TEST(Paths, UserFoldersFollowTheEnvironment) {
  char tmpl[] = "/tmp/paths_test_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  {
    EnvGuard a("APPDATA", nullptr), x("XDG_CONFIG_HOME", nullptr), h("HOME", root.c_str());
    EXPECT_EQ(appdata_dir(), root + "/.config");
  }
  {
    EnvGuard a("APPDATA", "C:\\Users\\t\\AppData");
    EXPECT_EQ(appdata_dir(), "C:/Users/t/AppData");
  }
  {
    EnvGuard t("TMPDIR", root.c_str());
    EXPECT_EQ(temp_dir(), root);
  }
  {
    EnvGuard d("XDG_DESKTOP_DIR", nullptr), h("HOME", root.c_str());
    EXPECT_EQ(desktop_dir(), root + "/Desktop");
    struct stat st;
    EXPECT_EQ(stat((root + "/Desktop").c_str(), &st), 0);  // created on demand
  }
  {
    EnvGuard x("XDG_DATA_HOME", nullptr), h("HOME", root.c_str());
    EXPECT_EQ(program_data_dir(), root + "/.local/share");
  }
  {
    EnvGuard x("XDG_DATA_HOME", (root + "/data").c_str());
    EXPECT_EQ(program_data_dir(), root + "/data");
  }
  EXPECT_TRUE(make_dirs(root + "\\x\\y/z"));
  EXPECT_FALSE(make_dirs(""));
  std::system(("rm -rf " + root).c_str());
}

// Only a regular file within the bound is read; a FIFO without a writer, a device, a
// folder and a missing file are refused at once.
TEST(Paths, ReadsOnlyRegularFilesWithinTheBoundAndNeverWaitsOnAFifo) {
  char tmpl[] = "/tmp/paths_test_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  const std::string small = root + "/small.png", fifo = root + "/fifo.png", empty = root + "/empty";
  {
    FILE* f = std::fopen(small.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fclose(f);
    std::fclose(std::fopen(empty.c_str(), "wb"));
  }
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    size_t maxBytes;
    const char* bytes;  // null: refused with `fault`
    const char* fault;
  } cases[] = {
      {small, 10, "0123456789", ""},
      {empty, 10, "", ""},
      {small, 9, nullptr, "larger than 9 bytes"},
      {fifo, 1 << 20, nullptr, "not a regular file"},
      {"/dev/zero", 1 << 20, nullptr, "not a regular file"},
      {root, 1 << 20, nullptr, "not a regular file"},
      {root + "/missing.png", 1 << 20, nullptr, "cannot be opened: ENOENT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "old", fault;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_regular_file(c.path, c.maxBytes, &bytes, &fault), c.bytes != nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(bytes, c.bytes ? c.bytes : "");
    if (!c.bytes) {
      EXPECT_EQ(fault, c.fault);
    }
  }
  std::system(("rm -rf " + root).c_str());
}
