#include "testsupport/suite_layout.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

void copySuiteLayout(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    const fs::path target = fs::path(to) / name;
    if (entry.is_directory()) {
      if (name != "log" && name != "logs") copySuiteLayout(entry.path().string(), target.string());
    } else if (entry.path().extension() != ".dmp" && entry.path().extension() != ".log") {
      std::error_code ec;
      fs::create_hard_link(entry.path(), target, ec);
      if (ec) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace testsupport
