#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <limits.h>

#include <algorithm>
#include <cstring>

#include "common/cm_crypto.h"
#include "common/cm_dir.h"
#include "common/cm_file.h"
#include "temp_dir.h"

namespace {

void write(const std::string& path, const std::string& bytes) {
  cm_make_parent_dirs(path.c_str());
  ASSERT_EQ(cm_write_text_file(bytes, path.c_str(), "assic"), 1) << path;
}

std::string read(const std::string& path) {
  std::string out;
  cm_read_file(path.c_str(), out);
  return out;
}

TEST(CmFile, MakeDirsCreatesMissingLevelsAndMovesFileAside) {
  TempDir tmp;
  std::string tree = tmp / "data\\logs/2021";
  EXPECT_EQ(cm_make_dirs(tree.c_str()), 0);
  EXPECT_TRUE(cm_is_dir(tmp / "data/logs/2021"));
  EXPECT_EQ(cm_make_dirs(tree.c_str()), 0);  // existing tree: nothing changes

  write(tmp / "other", "x");
  write(tmp / "x/logs", "in the way");
  EXPECT_EQ(cm_make_dirs((tmp / "x/logs/2021").c_str()), 0);
  EXPECT_TRUE(cm_is_dir(tmp / "x/logs/2021"));
  EXPECT_EQ(read(tmp / "x/logs.bak"), "in the way");

  // A second file in the way cannot be moved over the existing .bak.
  write(tmp / "x/y", "file");
  write(tmp / "x/y.bak", "older");
  EXPECT_EQ(cm_make_dir((tmp / "x/y").c_str()), -1);
  EXPECT_EQ(read(tmp / "x/y"), "file");
  EXPECT_EQ(read(tmp / "x/y.bak"), "older");
}

TEST(CmFile, MakeDirsRefusesOverlongPath) {
  TempDir tmp;
  std::string deep = tmp.path();
  while (deep.size() < PATH_MAX + 10) deep += "/abcdefghij";
  EXPECT_EQ(cm_make_dirs(deep.c_str()), -1);
  EXPECT_EQ(cm_make_dirs(nullptr), -1);
}

TEST(CmFile, ReadWholeAndPart) {
  TempDir tmp;
  std::string out = "stale";
  write(tmp / "empty", "");
  EXPECT_EQ(cm_read_file((tmp / "empty").c_str(), out), -1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(cm_read_file((tmp / "missing").c_str(), out), -1);
  EXPECT_EQ(cm_read_file(nullptr, out), -1);

  write(tmp / "zero", std::string("ab\0cd", 5));
  EXPECT_EQ(cm_read_file((tmp / "zero").c_str(), out), 0);
  EXPECT_EQ(out, std::string("ab\0cd", 5));

  write(tmp / "f", "0123456789");
  struct { int64_t offset, length; const char* bytes; } parts[] = {
      {2, 3, "234"}, {8, 100, "89"}, {50, 4, ""}, {0, 0, ""},
  };
  for (const auto& p : parts) {
    EXPECT_EQ(cm_read_file_part((tmp / "f").c_str(), out, p.offset, p.length),
              static_cast<int64_t>(std::strlen(p.bytes)));
    EXPECT_EQ(out, p.bytes);
  }
}

TEST(CmFile, WriteTextModes) {
  TempDir tmp;
  std::string text("ab\0cd", 5);
  EXPECT_EQ(cm_write_text_file(text, (tmp / "raw").c_str(), "assic"), 1);
  EXPECT_EQ(read(tmp / "raw"), text);
  EXPECT_EQ(cm_write_text_file(text, (tmp / "utf").c_str(), "utf-8"), 1);
  EXPECT_EQ(read(tmp / "utf"), "ab");
  EXPECT_EQ(cm_write_text_file(text, (tmp / "no/folder").c_str(), "assic"), -1);
  EXPECT_EQ(cm_write_text_file(text, nullptr, "assic"), -1);
  EXPECT_EQ(cm_write_text_file_utf8(tmp / "made/by/writer.txt", "中文"), 1);
  EXPECT_EQ(read(tmp / "made/by/writer.txt"), "中文");
}

TEST(CmFile, CopyMoveDelete) {
  TempDir tmp;
  EXPECT_EQ(cm_copy_file(tmp / "missing", tmp / "dest"), 0);
  EXPECT_FALSE(cm_file_exists((tmp / "dest").c_str()));

  write(tmp / "a", "alpha");
  write(tmp / "dest", "old destination");
  EXPECT_NE(cm_copy_file(tmp / "a", tmp / "sub/dir/dest"), 0);
  EXPECT_EQ(read(tmp / "sub/dir/dest"), "alpha");
  EXPECT_EQ(cm_copy_file(tmp / "a", tmp / "a"), 0);  // onto itself: refused, data kept
  EXPECT_EQ(read(tmp / "a"), "alpha");

  EXPECT_EQ(cm_move_file(tmp / "a", tmp / "dest"), 0);
  EXPECT_EQ(read(tmp / "dest"), "alpha");
  EXPECT_FALSE(cm_file_exists((tmp / "a").c_str()));
  // A failed move reports it and leaves the destination alone.
  EXPECT_EQ(cm_move_file(tmp / "a", tmp / "dest"), -1);
  EXPECT_EQ(read(tmp / "dest"), "alpha");

  EXPECT_EQ(cm_delete_file(tmp / "dest"), 0);
  EXPECT_EQ(cm_delete_file(tmp / "dest"), 1);
}

TEST(CmFile, DeleteTreeReportsWhatItCannotDelete) {
  TempDir tmp;
  write(tmp / "t/a/b/file", "x");
  write(tmp / "t/top", "y");
  ASSERT_EQ(symlink(tmp.path().c_str(), (tmp / "t/link").c_str()), 0);
  EXPECT_EQ(cm_delete_tree((tmp / "t").c_str()), 0);
  EXPECT_FALSE(cm_file_exists((tmp / "t").c_str()));
  EXPECT_TRUE(cm_is_dir(tmp.path()));  // the link was removed, not followed
  EXPECT_EQ(cm_delete_tree((tmp / "never").c_str()), 0);

  if (geteuid() != 0) {  // permissions do not bind root
    write(tmp / "locked/inner/file", "x");
    chmod((tmp / "locked/inner").c_str(), 0555);
    EXPECT_EQ(cm_delete_tree((tmp / "locked").c_str()), -1);
    EXPECT_TRUE(cm_file_exists((tmp / "locked/inner/file").c_str()));
    chmod((tmp / "locked/inner").c_str(), 0755);
  }
}

TEST(CmFile, ListingsAndWalk) {
  TempDir tmp;
  write(tmp / "a.png", "1");
  write(tmp / "IMAGE.PNG", "2");
  write(tmp / "b.txt", "3");
  write(tmp / ".hidden", "4");
  write(tmp / "sub.png/inner", "5");
  cm_make_dirs((tmp / ".cache").c_str());

  std::vector<std::string> with;
  cm_list_files_with_ext(tmp.path(), with, ".png");
  EXPECT_EQ(with, std::vector<std::string>{tmp / "a.png"});

  std::vector<std::string> except;
  cm_list_files_except_ext(tmp.path(), except, ".png");
  std::sort(except.begin(), except.end());
  EXPECT_EQ(except, (std::vector<std::string>{tmp / ".hidden", tmp / "IMAGE.PNG", tmp / "b.txt"}));
  except.clear();
  cm_list_files_except_ext(tmp.path(), except, "");
  EXPECT_EQ(except.size(), 4u);

  std::vector<CCmFileInfo> files;
  std::vector<std::string> folders;
  cm_list_folder(tmp.path(), files, folders);
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{tmp / ".cache", tmp / "sub.png"}));
  std::vector<std::string> names;
  for (const auto& f : files) {
    names.push_back(f.name);
    EXPECT_EQ(f.path, tmp / f.name);
    EXPECT_EQ(f.ext, cm_file_extension(f.name));
    EXPECT_GT(f.write_time, 0);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"IMAGE.PNG", "a.png", "b.txt"}));

  std::vector<std::pair<std::string, int>> walked;
  auto callback = [](void* user, const char* path, int type) {
    static_cast<std::vector<std::pair<std::string, int>>*>(user)->emplace_back(path, type);
  };
  EXPECT_EQ(cm_walk_dir(tmp.path().c_str(), &walked, callback), 0);
  std::sort(walked.begin(), walked.end());
  ASSERT_EQ(walked.size(), 6u);  // every entry, the first one included
  EXPECT_EQ(walked[0], std::make_pair(tmp / ".cache", 2));
  EXPECT_EQ(walked[5], std::make_pair(tmp / "sub.png", 2));
  EXPECT_EQ(walked[3].second, 1);

  testing::internal::CaptureStdout();
  EXPECT_EQ(cm_walk_dir((tmp / "missing").c_str(), &walked, callback), -1);
  EXPECT_EQ(cm_opendir((tmp / "missing").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("FindFirstFile failed ("), std::string::npos);
}

TEST(CmDir, ReturnsEveryEntryWithTypeAndSize) {
  TempDir tmp;
  write(tmp / "only", std::string(70000, 'z'));
  CmDir* dir = cm_opendir(tmp.path().c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (CmDirent* e = cm_readdir(dir)) {
    names.push_back(e->d_name);
    if (names.back() == "only") {
      EXPECT_EQ(e->d_type, 1);
      EXPECT_EQ(e->d_reclen, 70000 & 0xFFFF);
    } else {
      EXPECT_EQ(e->d_type, 2);
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "only"}));
  EXPECT_EQ(cm_closedir(dir), 0);
  EXPECT_EQ(cm_closedir(nullptr), -1);
  EXPECT_EQ(cm_readdir(nullptr), nullptr);
}

TEST(CmFile, DigestStreamGivesFullDigests) {
  TempDir tmp;
  write(tmp / "f", std::string(25000, 'q'));  // several 10 KiB chunks
  std::string hex;
  EXPECT_EQ(cm_file_digest_stream("sha256", (tmp / "f").c_str(), hex), 0);
  std::string expected;
  ASSERT_EQ(cm_text_digest(expected, std::string(25000, 'q'), "sha256"), 0);
  EXPECT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex, expected);
  EXPECT_EQ(cm_file_digest_stream("sha512", (tmp / "f").c_str(), hex), 0);
  EXPECT_EQ(hex.size(), 128u);
  EXPECT_EQ(cm_file_digest_stream("md5", (tmp / "f").c_str(), hex), 0);
  EXPECT_EQ(hex.size(), 32u);

  EXPECT_EQ(cm_file_digest_stream(nullptr, "x", hex), -4);
  EXPECT_EQ(cm_file_digest_stream("nope", (tmp / "f").c_str(), hex), -7);
  EXPECT_EQ(cm_file_digest_stream("md5", (tmp / "missing").c_str(), hex), -3);
}

TEST(CmFile, TimeTextSizeAndFreeSpace) {
  TempDir tmp;
  write(tmp / "f", "12345");
  struct utimbuf times = {1633919644, 1633919644};  // 2021-10-11 02:34:04 UTC
  ASSERT_EQ(utime((tmp / "f").c_str(), &times), 0);
  EXPECT_EQ(cm_file_time_text(tmp / "f"), "2021-10-11 10:34:04");
  EXPECT_EQ(cm_file_time_text(tmp / "missing"), "");
  EXPECT_EQ(cm_file_size(tmp / "f"), 5);
  EXPECT_EQ(cm_file_size(tmp / "missing"), 0);
  EXPECT_TRUE(cm_is_file(tmp / "f"));
  EXPECT_FALSE(cm_is_dir(tmp / "f"));
  EXPECT_GT(cm_disk_free_mb(tmp.path().c_str()), 0u);
  EXPECT_EQ(cm_disk_free_mb((tmp / "missing").c_str()), 0u);
}

}  // namespace
