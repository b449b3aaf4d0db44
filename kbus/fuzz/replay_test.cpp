// Runs a harness over every file of its corpus folder (seeds and the inputs that once
// failed), so ordinary builds keep what fuzzing found fixed.
#include "kbus/fuzz/fuzz_target.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> corpusFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    }
    ::closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(KbusFuzzReplay, KBUS_FUZZ_NAME) {
  const std::vector<std::string> files = corpusFiles(KBUS_FUZZ_CORPUS);
  ASSERT_FALSE(files.empty()) << "no corpus in " << KBUS_FUZZ_CORPUS;
  kbusfuzz::replaying = true;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

}  // namespace
