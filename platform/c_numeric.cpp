#include "platform/c_numeric.h"

#include <langinfo.h>

#include <cstring>

namespace platform {

CNumericScope::CNumericScope() {
  const char* point = nl_langinfo(RADIXCHAR);  // of the thread's locale
  if (point && std::strcmp(point, ".") == 0) return;
  // The thread's locale as it is now (the process's one unless the thread has
  // its own), with the C locale's numbers.
  locale_t copy = duplocale(uselocale(static_cast<locale_t>(0)));
  if (!copy) return;
  own_ = newlocale(LC_NUMERIC_MASK, "C", copy);
  if (!own_) {
    freelocale(copy);
    return;
  }
  previous_ = uselocale(own_);
}

CNumericScope::~CNumericScope() {
  if (!own_) return;
  uselocale(previous_);
  freelocale(own_);
}

}  // namespace platform
