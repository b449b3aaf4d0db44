#include "apps/spotlight/src/spotlight/file_log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace spotlight {

std::string NowTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  char text[64];
  if (!localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%H:%M:%S", &local) == 0)
    return "Error in NowTime()";
  const long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
      1000);
  char result[96];
  std::snprintf(result, sizeof result, "%s.%03ld", text, ms);
  return result;
}

FILE*& Output2FILE::stream() {
  static FILE* out = stderr;
  return out;
}

void Output2FILE::write(const std::string& text) {
  FILE* out = stream();
  if (!out) return;
  std::fprintf(out, "%s", text.c_str());
  std::fflush(out);
}

std::mutex& levelLock(int level) {
  static std::mutex locks[4];
  return locks[level >= 0 && level <= 3 ? level : 3];
}

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

void logError(const char* message) {
  FILE_LOG(kLogError) << message;
  std::fputs(message ? message : "NULL", stderr);
}

}  // namespace spotlight
