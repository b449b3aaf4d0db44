#include "testsupport/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

// One home after another in a process: each is a fresh folder under the TMPDIR the
// process had, and the variables come back as they were.
TEST(TempHome, OneAfterAnotherEachHasItsOwnFolderAndTheEnvironmentComesBack) {
  const std::string home = env("HOME"), tmp = env("TMPDIR"), runtime = env("XDG_RUNTIME_DIR");
  std::string first;
  {
    kbusd_test::TempHome a;
    first = a.path();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(env("HOME"), first + "/home");
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(env("HOME"), home);
  EXPECT_EQ(env("TMPDIR"), tmp);
  EXPECT_EQ(env("XDG_RUNTIME_DIR"), runtime);
  kbusd_test::TempHome b;
  EXPECT_NE(b.path(), first);
  EXPECT_TRUE(std::filesystem::is_directory(b.path() + "/home"));
}

}  // namespace
