#include "apps/spotlight/src/spotlight/date_time.h"

namespace spotlight {

DateTime::DateTime() : DateTime(static_cast<std::int64_t>(std::time(nullptr))) {}

DateTime::DateTime(std::int64_t seconds) : time_(seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  localtime_r(&t, &local_);
}

std::string DateTime::format(const char* pattern) const {
  char buffer[256];
  const size_t n = std::strftime(buffer, sizeof buffer, pattern, &local_);
  return std::string(buffer, n);
}

bool DateTime::equals(const Object& other) const {
  const auto* o = dynamic_cast<const DateTime*>(&other);
  return o && o->time_ == time_;
}

int DateTime::compare(const Object& other) const {
  const auto* o = dynamic_cast<const DateTime*>(&other);
  if (!o || o->time_ == time_) return 0;
  return time_ > o->time_ ? 1 : -1;
}

}  // namespace spotlight
