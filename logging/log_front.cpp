#include "logging/log_front.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/c_numeric.h"

namespace {

constexpr const char kSingletonLock[] = "Orvo_Log_Singleton_Mutex";

// Holds the machine-wide lock that serialises opening and releasing.
class SingletonGuard {
 public:
  SingletonGuard() : lock_(kSingletonLock, true) { locked_ = lock_.lock(-1) == 0; }
  ~SingletonGuard() {
    if (locked_) lock_.unlock();
  }

 private:
  Log_Win32_Process_Mutex lock_;
  bool locked_ = false;
};

// One process-wide logger with its user count.
template <class LOGGER>
struct Slot {
  LOGGER* instance = nullptr;
  bool made_by_acquire = false;
  int users = 0;

  LOGGER* acquire() {
    if (!instance) {
      instance = new LOGGER;
      made_by_acquire = true;
    }
    ++users;
    return instance;
  }

  // The last user closes and destroys the logger; earlier releases only count.
  void release() {
    if (!instance) return;
    if (users > 0) --users;
    if (users > 0) return;
    instance->close();
    if (made_by_acquire) {
      delete instance;
      instance = nullptr;
      made_by_acquire = false;
    }
  }
};

Slot<Log_App_Logger> g_app;
Slot<Log_Engine_Logger> g_engine;

// The record log_open_cfg starts from, with the settings read over it.
Log_Cfg_T build_record(const char* settings_file, const char* section, const Log_Cfg_T* cfg,
                       Log_Module module, Log_IO* shared) {
  Log_Cfg_T record("orvo.log", "Running Information", 0);
  record.set_output(LOG_OUTPUT_FILE);
  const Log_Cfg* owner = shared ? shared->owner() : nullptr;
  if (owner) record.merge_from(owner);
  if (cfg) record = *cfg;
  const char* file = settings_file;
  if (!file && owner && section) file = owner->config_source();
  // Without any settings file there is nothing to read: reading would only reset
  // overwrite and flush and take the program's folder as the settings file.
  if ((file && *file) || *record.config_source()) record.read_settings(section, file);
  if (module != 0) record.set_module(module);
  return record;
}

template <class LOGGER>
int open_slot(Slot<LOGGER>& slot, const Log_Cfg_T& cfg, Log_IO* shared, int mode_arg,
              int when_open) {
  SingletonGuard guard;
  if (slot.instance) return when_open;
  Log_Cfg_T copy = cfg;
  if (!path_is_absolute(copy.file()))
    copy.set_file(path_make_absolute(copy.file(), copy.module()).c_str());
  slot.acquire();
  return slot.instance->open(copy, shared, mode_arg);
}

// Formats only when the level is in the mask; the text is cut at `max_chars`. The
// text lives in a buffer of the calling thread until its next call (no allocation
// per line once the buffer has grown).
const char* format_text(uint32_t level, uint32_t mask, size_t max_chars, const char* fmt,
                        va_list args) {
  if (!(level & mask) || !fmt) return "";
  thread_local std::string text(1024, '\0');
  const platform::CNumericScope numbers;
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(&text[0], text.size(), fmt, copy);
  va_end(copy);
  if (n < 0) return "";
  if (static_cast<size_t>(n) >= text.size()) {
    text.assign(std::min(static_cast<size_t>(n), max_chars) + 1, '\0');
    vsnprintf(&text[0], text.size(), fmt, args);
  }
  return text.c_str();
}

std::wstring format_wide(uint32_t level, uint32_t mask, size_t max_chars, const wchar_t* fmt,
                         va_list args) {
  if (!(level & mask) || !fmt) return std::wstring();
  thread_local std::wstring buffer;
  buffer.assign(max_chars + 1, L'\0');
  const platform::CNumericScope numbers;
  vswprintf(&buffer[0], buffer.size(), fmt, args);
  buffer.back() = L'\0';
  return std::wstring(buffer.c_str());
}

void app_line(Log_App_Logger* logger, uint32_t level, bool flush, const char* fmt, va_list args) {
  if (!logger || logger->output_mask() == 0) return;
  const char* text = format_text(level, logger->level_mask(), Log_App_Flavor::kMaxLine, fmt, args);
  logger->log_msg_i(nullptr, level, 0, text);
  if (flush) log_flush(logger);
}

void app_line_w(Log_App_Logger* logger, uint32_t level, bool flush, const wchar_t* fmt,
                va_list args) {
  if (!logger || logger->output_mask() == 0) return;
  const std::wstring text =
      format_wide(level, logger->level_mask(), Log_App_Flavor::kMaxLine, fmt, args);
  logger->log_msg_i_w(nullptr, level, 0, text.c_str());
  if (flush) log_flush(logger);
}

int engine_line(Log_Engine_Logger* logger, uint32_t level, bool flush, const char* fmt,
                va_list args) {
  if (!logger || logger->output_mask() == 0) return 0;
  const char* text =
      format_text(level, logger->level_mask(), Log_Engine_Flavor::kMaxLine, fmt, args);
  logger->log_msg_i(nullptr, level, 0, text);
  if (flush) logger->flush();
  return 0;
}

}  // namespace

// ---- application-level logger ----

Log_App_Logger** log_instance() { return &g_app.instance; }

Log_App_Logger* log_acquire() { return g_app.acquire(); }

int log_open(const Log_Cfg_T& cfg, Log_IO* shared, int mode_arg) {
  return open_slot(g_app, cfg, shared, mode_arg, 0);
}

int log_open_cfg(const char* settings_file, const char* section, const Log_Cfg_T* cfg,
                 Log_Module module, Log_IO* shared, int mode_arg) {
  return log_open(build_record(settings_file, section, cfg, module, shared), shared, mode_arg);
}

int log_open_file(const Log_Cfg_T& cfg, const char* settings_file, const char* section) {
  return log_open_cfg(settings_file, section, &cfg, LOG_MODULE_SELF, nullptr, 0);
}

int log_release() {
  SingletonGuard guard;
  g_app.release();
  return 0;
}

void log_flush(Log_App_Logger* logger) {
  if (logger) logger->flush();
}

#define APP_FRONT(name, level, flush)                          \
  void name(Log_App_Logger* logger, const char* fmt, ...) {    \
    va_list args;                                              \
    va_start(args, fmt);                                       \
    app_line(logger, level, flush, fmt, args);                 \
    va_end(args);                                              \
  }                                                            \
  void name##_w(Log_App_Logger* logger, const wchar_t* fmt, ...) { \
    va_list args;                                              \
    va_start(args, fmt);                                       \
    app_line_w(logger, level, flush, fmt, args);               \
    va_end(args);                                              \
  }

APP_FRONT(log_error, LOG_LEVEL_ERROR, true)
APP_FRONT(log_warn, LOG_LEVEL_WARN, true)
APP_FRONT(log_info, LOG_LEVEL_INFO, false)
APP_FRONT(log_verbose, LOG_LEVEL_VERBOSE, false)
APP_FRONT(log_debug, LOG_LEVEL_DEBUG, false)
#undef APP_FRONT

// ---- the ink engine's logger ----

Log_Engine_Logger** ihwb_log_instance() { return &g_engine.instance; }

void ihwb_log_acquire() { g_engine.acquire(); }

int ihwb_log_open(const Log_Cfg_T& cfg, Log_IO* shared, int mode_arg) {
  return open_slot(g_engine, cfg, shared, mode_arg, -1);
}

int ihwb_log_open_cfg(const char* settings_file, const char* section, const Log_Cfg_T* cfg,
                      Log_Module module, Log_IO* shared, int mode_arg) {
  return ihwb_log_open(build_record(settings_file, section, cfg, module, shared), shared,
                       mode_arg);
}

int ihwb_log_open_file(const Log_Cfg_T& cfg, const char* settings_file, const char* section) {
  return ihwb_log_open_cfg(settings_file, section, &cfg, LOG_MODULE_SELF, nullptr, 0);
}

int ihwb_log_release() {
  SingletonGuard guard;
  g_engine.release();
  return 0;
}

#define ENGINE_FRONT(name, level, flush)                          \
  int name(Log_Engine_Logger* logger, const char* fmt, ...) {     \
    va_list args;                                                 \
    va_start(args, fmt);                                          \
    const int rc = engine_line(logger, level, flush, fmt, args);  \
    va_end(args);                                                 \
    return rc;                                                    \
  }

ENGINE_FRONT(ihwb_log_error, LOG_LEVEL_ERROR, true)
ENGINE_FRONT(ihwb_log_warn, LOG_LEVEL_WARN, true)
ENGINE_FRONT(ihwb_log_info, LOG_LEVEL_INFO, false)
#undef ENGINE_FRONT
