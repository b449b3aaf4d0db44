#include "kbus/client/crash_filter.h"

#include <mutex>

namespace KBUS {

namespace {
std::mutex& prefixMutex() {
  static std::mutex m;
  return m;
}
std::string& prefixText() {
  static std::string p;
  return p;
}
}  // namespace

std::string crashDumpPrefix() {
  std::lock_guard<std::mutex> lock(prefixMutex());
  return prefixText();
}

void installCrashHandler(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(prefixMutex());
  prefixText() = prefix;
  // TODO(kbusclient): hand over to the shared signal-handling core once it exists.
}

}  // namespace KBUS
