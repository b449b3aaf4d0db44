#pragma once
// A locale of the C library for tests of the text that other programs and files
// read: the system's one when it is installed, else one made by localedef (Debian
// package "locales", from tools/deps.sh) and kept in a folder of its own beside the
// test program, for every later test program of the build; LOCPATH then names that
// folder for this process and the programs it starts (so one process uses one made
// locale). Without either, the test that asks fails with the reason: it never skips.
// Header only, so that any test program can use it.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

namespace made_locale_detail {

inline bool loads(const std::string& name, const std::string& locpath) {
  if (!locpath.empty()) ::setenv("LOCPATH", locpath.c_str(), 1);
  locale_t l = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  if (l) freelocale(l);
  return l != static_cast<locale_t>(0);
}

}  // namespace made_locale_detail

// The locale `source` (say "de_DE") in UTF-8, found or made; kept in the folder
// `folder` beside the test program when made. `what` names it in the reason.
struct MadeLocale {
  std::string name, error;
  MadeLocale(const std::string& source, const std::string& folder, const std::string& what)
      : name(source + ".UTF-8") {
    using made_locale_detail::loads;
    if (::getenv("LOCPATH") == nullptr && loads(name, "")) return;  // installed
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const std::string kept = (beside / folder).string();
    // The C library remembers a locale it did not find, and takes a locale of one
    // name from one folder only: a folder is looked at before it is asked.
    const auto there = [&](const std::string& f) { return fs::exists(f + "/" + name + "/LC_NUMERIC", ec); };
    bool stale = false;
    if (!ec && there(kept)) {
      if (loads(name, kept)) return;
      stale = true;  // made by another C library
    }
    // Made in a folder of its own, then put in place in one step; another test
    // program that was quicker has put its own there, which serves as well.
    std::string made = (beside / (folder + "-XXXXXX")).string();
    if (ec || !mkdtemp(&made[0])) {
      fail(what, "no folder for it beside the test program");
      return;
    }
    const std::string command =
        "localedef -i " + source + " -f UTF-8 '" + made + "/" + name + "' >'" + made + "/localedef.log' 2>&1";
    const int status = std::system(command.c_str());
    if (!there(made)) {
      fail(what, "\"" + command + "\" gave status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                     " (is the package \"locales\" installed?)");
      fs::remove_all(made, ec);
      return;
    }
    if (!stale && (::rename(made.c_str(), kept.c_str()) == 0 || there(kept))) {
      fs::remove_all(made, ec);  // nothing left there after the move
      if (!loads(name, kept)) fail(what, "the one in " + kept + " does not load");
      return;
    }
    if (!loads(name, made)) fail(what, "the one made in " + made + " does not load");  // left there
  }
  void fail(const std::string& what, const std::string& why) {
    error = "no " + what + " locale: " + name + " is not installed and none could be made: " + why;
    name.clear();
    ::unsetenv("LOCPATH");
  }
};

// An Arabic locale (Egypt), whose Qt locale writes Arabic-Indic digits; its name,
// found or made on the first call, empty (with the reason in *error) when there is
// none.
inline std::string arabicLocale(std::string* error = nullptr) {
  static const MadeLocale m("ar_EG", "arabic-locale", "Arabic");
  if (error) *error = m.error;
  return m.name;
}

}  // namespace testsupport
