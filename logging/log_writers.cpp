#include "logging/log_writers.h"

#include <cstdio>
#include <mutex>

#include "logging/log_front.h"
#include "platform/codepage.h"

namespace {
// Standard output is shared by the threads that end log lines.
std::mutex g_stdoutMutex;
}  // namespace

void logNarrowWriter(int level, std::string text) {
  if (Log_App_Logger* logger = *log_instance()) {
    switch (level) {
      case 2: log_error(logger, "%s", text.c_str()); log_flush(logger); break;
      case 4: log_warn(logger, "%s", text.c_str()); log_flush(logger); break;
      case 8: log_info(logger, "%s", text.c_str()); log_flush(logger); break;
      case 16: log_verbose(logger, "%s", text.c_str()); break;
      case 32: log_debug(logger, "%s", text.c_str()); break;
      default: break;
    }
  }
  std::lock_guard<std::mutex> lock(g_stdoutMutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void logWideWriter(unsigned level, std::wstring text) {
  if (Log_App_Logger* logger = *log_instance()) {
    switch (level) {
      case 2: log_error_w(logger, L"%ls", text.c_str()); log_flush(logger); break;
      case 4: log_warn_w(logger, L"%ls", text.c_str()); log_flush(logger); break;
      case 8: log_info_w(logger, L"%ls", text.c_str()); log_flush(logger); break;
      case 16: log_verbose_w(logger, L"%ls", text.c_str()); break;
      case 32: log_debug_w(logger, L"%ls", text.c_str()); break;
      default: break;
    }
  }
  std::lock_guard<std::mutex> lock(g_stdoutMutex);
  // Standard output carries bytes: wide lines go out as UTF-8 beside the narrow ones.
  const std::string bytes = platform::wide_to_utf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}
