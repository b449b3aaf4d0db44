#include <gtest/gtest.h>

#include "common/cm_file.h"
#include "platform/paths.h"

namespace {

TEST(CmPath, PiecesWithBothSeparators) {
  struct Case {
    const char* path;
    const char* dir_with_slash;
    const char* dir_of;
    const char* name;
    const char* ext;
    const char* stripped;
  } cases[] = {
      {"C:\\a\\b\\", "C:\\a\\", "C:\\a\\b", "b", "", "C:\\a\\b\\"},
      {"C:\\a/b.txt", "C:\\a/", "C:\\a", "b.txt", ".txt", "C:\\a/b"},
      {"/opt/app/board", "/opt/app/", "/opt/app", "board", "", "/opt/app/board"},
      {"/opt", "/", "", "opt", "", "/opt"},
      {"b.txt", "b.txt", "", "b.txt", ".txt", "b"},
      {"C:\\a.d\\file", "C:\\a.d\\", "C:\\a.d", "file", "", "C:\\a"},
      {"archive.tar.gz", "archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar"},
      {"///", "", "//", "///", "", "///"},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cm_dir_with_slash(c.path), c.dir_with_slash) << c.path;
    EXPECT_EQ(cm_dir_of_path(c.path), c.dir_of) << c.path;
    EXPECT_EQ(cm_file_name_of_path(c.path), c.name) << c.path;
    EXPECT_EQ(cm_file_extension(c.path), c.ext) << c.path;
    EXPECT_EQ(cm_strip_extension(c.path), c.stripped) << c.path;
  }
}

TEST(CmPath, ProgramFolders) {
  std::string dir = platform::program_dir();
  EXPECT_EQ(cm_get_module_dir(), dir);
  EXPECT_EQ(cm_get_module_dir_slash(), dir + "/");
  EXPECT_EQ(cm_get_module_parent_dir(), cm_dir_of_path(dir) + "/");
}

}  // namespace
