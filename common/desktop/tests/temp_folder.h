#pragma once
// A temporary folder for one test, removed with everything in it.
#include <cstdlib>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/cm_desktop_test.XXXXXX";
    const char* made = mkdtemp(tmpl);
    path_ = made ? made : "";
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
