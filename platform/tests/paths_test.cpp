#include "platform/paths.h"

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
