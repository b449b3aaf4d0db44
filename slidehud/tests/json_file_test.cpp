// The small JSON files of the overlay (its side setting): what save() writes,
// load() reads back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "slidehud/json_file.h"
#include "testsupport/comma_locale.h"

namespace slidehud {
namespace {

// The overlay runs in the presentation program under its user's locale: with a
// decimal comma too, a file it saves keeps the numbers of every member.
TEST(JsonFile, SavedNumbersReadBackTheSameUnderACommaLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.ok()) << comma.error();
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/json-file-XXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string path = dir + "/qtConfig.txt";
  JsonFile saved(path);
  saved["bLeft"] = json11::Json(false);
  saved["zoom"] = json11::Json(1.25);
  saved["n"] = json11::Json(3);
  saved.save();
  JsonFile read(path);
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NO_THROW(read.load()) << text;
  EXPECT_EQ(read.items(), saved.items());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace slidehud
