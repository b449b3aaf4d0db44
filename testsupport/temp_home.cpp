#include "testsupport/temp_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kbusd_test {
namespace fs = std::filesystem;

TempHome::TempHome() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kbusd-test-XXXXXX";
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? made : "";
  for (const char* sub : {"config", "runtime", "tmp", "registry", "home/.local/share",
                          "home/.local/state", "home/.cache"})
    fs::create_directories(path_ + "/" + sub);
  // Qt refuses a runtime folder that others may read.
  ::chmod((path_ + "/runtime").c_str(), 0700);
  ::setenv("HOME", (path_ + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (path_ + "/home/.local/share").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (path_ + "/home/.local/state").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (path_ + "/home/.cache").c_str(), 1);
  ::setenv("APPDATA", (path_ + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (path_ + "/runtime").c_str(), 1);
  ::setenv("TMPDIR", (path_ + "/tmp").c_str(), 1);
  ::setenv("FOLIO_REGISTRY_DIR", (path_ + "/registry").c_str(), 1);
}

TempHome::~TempHome() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string TempHome::iniFile(const std::string& folder) const {
  return path_ + "/config/" + folder + "/vzt.ini";
}

}  // namespace kbusd_test
