#include "testsupport/suite_layout.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

void linkOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

void copySuiteLayout(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    const fs::path target = fs::path(to) / name;
    if (entry.is_directory()) {
      if (name != "log" && name != "logs") copySuiteLayout(entry.path().string(), target.string());
    } else if (entry.path().extension() != ".dmp" && entry.path().extension() != ".log") {
      linkOrCopy(entry.path(), target);
    }
  }
}

void copyProgram(const std::string& program, const std::string& folder, const std::string& name) {
  const fs::path from(program);
  fs::create_directories(folder);
  linkOrCopy(from, fs::path(folder) / (name.empty() ? from.filename() : fs::path(name)));
  for (const auto& entry : fs::directory_iterator(from.parent_path()))
    if (entry.is_regular_file() && entry.path().extension() == ".so")
      linkOrCopy(entry.path(), fs::path(folder) / entry.path().filename());
}

}  // namespace testsupport
