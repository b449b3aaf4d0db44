#pragma once
// A locale whose numbers have a decimal comma, for tests of the text that other
// programs and files read: de_DE.UTF-8, installed or made by localedef into the folder
// "comma-locale" beside the test program (made_locale.h).
#include "testsupport/made_locale.h"

namespace testsupport {

// The comma locale's name, found or made on the first call; empty (with the reason
// in *error) when there is none.
inline std::string commaLocale(std::string* error = nullptr) {
  static const MadeLocale m("de_DE", "comma-locale", "comma-decimal");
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
