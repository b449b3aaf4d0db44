#include "testsupport/temp_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>


namespace kbusd_test {
namespace fs = std::filesystem;

TempHome::TempHome() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kbusd-test-XXXXXX";
  char* made = ::mkdtemp(pattern.data());
  if (!made) {
    // An empty path would put the test's files at the root of the file system.
    std::fprintf(stderr, "TempHome: cannot make %s\n", pattern.c_str());
    std::abort();
  }
  path_ = made;
  for (const char* sub : {"config", "runtime", "tmp", "registry", "home/.local/share",
                          "home/.local/state", "home/.cache"})
    fs::create_directories(path_ + "/" + sub);
  // Qt refuses a runtime folder that others may read.
  ::chmod((path_ + "/runtime").c_str(), 0700);
  set("HOME", path_ + "/home");
  set("XDG_CONFIG_HOME", path_ + "/config");
  set("XDG_DATA_HOME", path_ + "/home/.local/share");
  set("XDG_STATE_HOME", path_ + "/home/.local/state");
  set("XDG_CACHE_HOME", path_ + "/home/.cache");
  set("APPDATA", path_ + "/config");
  set("XDG_RUNTIME_DIR", path_ + "/runtime");
  set("TMPDIR", path_ + "/tmp");
  set("FOLIO_REGISTRY_DIR", path_ + "/registry");
}

TempHome::~TempHome() {
  std::error_code ec;
  fs::remove_all(path_, ec);
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->was_set) ::setenv(it->name.c_str(), it->value.c_str(), 1);
    else ::unsetenv(it->name.c_str());
  }
}

void TempHome::set(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  saved_.push_back({name, old ? old : "", old != nullptr});
  ::setenv(name, value.c_str(), 1);
}

std::string TempHome::iniFile(const std::string& folder) const {
  return path_ + "/config/" + folder + "/vzt.ini";
}

}  // namespace kbusd_test
