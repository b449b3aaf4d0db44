#pragma once
// A locale whose numbers have a decimal comma, for tests of the text that other
// programs and files read: the system's de_DE.UTF-8 when it is installed, else one
// made by localedef (Debian package "locales", from tools/deps.sh) and kept in the
// folder "comma-locale" beside the test program, for every later test program of the
// build; LOCPATH then names that folder for this process and the programs it
// starts. Without either, the test that asks fails with the reason: it never skips.
// Header only, so that any test program can use it.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

namespace comma_locale_detail {

inline bool loads(const std::string& name, const std::string& locpath) {
  if (!locpath.empty()) ::setenv("LOCPATH", locpath.c_str(), 1);
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (l) freelocale(l);
  return l != static_cast<locale_t>(0);
}

struct Made {
  std::string name = "de_DE.UTF-8", error;
  Made() {
    if (::getenv("LOCPATH") == nullptr && loads(name, "")) return;  // installed
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const std::string kept = (beside / "comma-locale").string();
    // The C library remembers a locale it did not find, and takes a locale of one
    // name from one folder only: a folder is looked at before it is asked.
    const auto there = [&](const std::string& folder) { return fs::exists(folder + "/" + name + "/LC_NUMERIC", ec); };
    bool stale = false;
    if (!ec && there(kept)) {
      if (loads(name, kept)) return;
      stale = true;  // made by another C library
    }
    // Made in a folder of its own, then put in place in one step; another test
    // program that was quicker has put its own there, which serves as well.
    std::string made = (beside / "comma-locale-XXXXXX").string();
    if (ec || !mkdtemp(&made[0])) {
      fail("no folder for it beside the test program");
      return;
    }
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "/" + name + "' >'" + made + "/localedef.log' 2>&1";
    const int status = std::system(command.c_str());
    if (!there(made)) {
      fail("\"" + command + "\" gave status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
           " (is the package \"locales\" installed?)");
      fs::remove_all(made, ec);
      return;
    }
    if (!stale && (::rename(made.c_str(), kept.c_str()) == 0 || there(kept))) {
      fs::remove_all(made, ec);  // nothing left there after the move
      if (!loads(name, kept)) fail("the one in " + kept + " does not load");
      return;
    }
    if (!loads(name, made)) fail("the one made in " + made + " does not load");  // left there
  }
  void fail(const std::string& why) {
    error = "no comma-decimal locale: " + name + " is not installed and none could be made: " + why;
    name.clear();
    ::unsetenv("LOCPATH");
  }
};

inline const Made& made() {
  static const Made m;
  return m;
}

}  // namespace comma_locale_detail

// The comma locale's name, found or made on the first call; empty (with the reason
// in *error) when there is none.
inline std::string commaLocale(std::string* error = nullptr) {
  const comma_locale_detail::Made& m = comma_locale_detail::made();
  if (error) *error = m.error;
  return m.name;
}

// This process under the comma locale while the object lives, as creating a Qt
// application applies the user's locale (setlocale(LC_ALL, ...)); the locale the
// process had comes back at the end. ok() is false, and error() says why, when
// there is no comma locale. Made on the test's own thread, before the threads it
// starts: the process's locale is not to be changed under running threads.
class CommaLocale {
 public:
  CommaLocale() {
    const std::string name = commaLocale(&error_);
    const char* before = setlocale(LC_ALL, nullptr);
    previous_ = before ? before : "C";
    ok_ = !name.empty() && setlocale(LC_ALL, name.c_str()) != nullptr;
    if (!ok_ && error_.empty()) error_ = "setlocale(LC_ALL, \"" + name + "\") failed";
  }
  ~CommaLocale() { setlocale(LC_ALL, previous_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string previous_, error_;
  bool ok_ = false;
};

}  // namespace testsupport
