#pragma once
// Numbers in text that other programs, files and logs read are written and read
// as the C locale has them ("6.5"), whatever the user's locale. Creating a Qt
// application applies the user's locale to the C library (setlocale(LC_ALL, "")):
// under a German, French, Russian or Spanish one, printf's "%f" writes
// "6,500000" and strtod stops at the '.' of "6.5".
//
// A CNumericScope gives the calling thread the C locale's numbers (the printf and
// scanf families, strtod) until it ends; the rest of the thread's locale (character
// classes, the multibyte conversions of "%ls") stays as it was. It changes only the
// calling thread and never the process's locale, so a library needs nothing from
// its host program, and what a person reads keeps the user's locale. Where the
// numbers are already the C locale's (a decimal point), it costs one look-up.
#include <locale.h>

namespace platform {

class CNumericScope {
 public:
  CNumericScope();
  ~CNumericScope();
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  locale_t own_ = nullptr;       // the thread's locale while the scope lasts; null: unchanged
  locale_t previous_ = nullptr;  // the thread's locale before
};

}  // namespace platform
