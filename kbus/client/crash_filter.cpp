#include "kbus/client/crash_filter.h"

#include "platform/crash/crash_handler.h"

#include <cstring>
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
// Read inside the signal handler: a fixed buffer filled at install time.
char gDumpPrefix[256];

// "<prefix>-YYYYMMDD-hhmmss.dmp"; async-signal-safe.
void dumpName(char* out, size_t size, const platform::CrashTime& time, void*) {
  platform::crash_format_name(out, size, gDumpPrefix, '-', time);
}
}  // namespace

std::string crashDumpPrefix() {
  std::lock_guard<std::mutex> lock(prefixMutex());
  return prefixText();
}

void installCrashHandler(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(prefixMutex());
  prefixText() = prefix;
  std::strncpy(gDumpPrefix, prefix.c_str(), sizeof gDumpPrefix - 1);
  gDumpPrefix[sizeof gDumpPrefix - 1] = '\0';
  platform::CrashHandlerOptions options;
  options.folder.clear();  // the dump goes into the current folder
  options.file_name = &dumpName;
  platform::install_crash_handler(options);  // replaces whatever the host installed
}

}  // namespace KBUS
