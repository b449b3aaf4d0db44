#include "inkengine/engine_log.h"

#include <cstdarg>
#include <cstdio>

#include "logging/log_cfg.h"
#include "logging/log_front.h"
#include "platform/c_numeric.h"

namespace inkengine {

namespace {

// Lines are at most this long, as the engine logger's front ends allow.
constexpr size_t kMaxLine = 65535;

Log_Engine_Logger* logger() { return *ihwb_log_instance(); }

void write(int (*front)(Log_Engine_Logger*, const char*, ...), const char* fmt, va_list ap) {
    Log_Engine_Logger* l = logger();
    if (!l) return;
    char buf[kMaxLine + 1];
    const platform::CNumericScope numbers;
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    front(l, "%s", buf);
}

}  // namespace

void engine_log_open(const std::string& file, int log_level) {
    Log_Cfg_T cfg("orvo.log", "Running Information", 0, 0);
    uint32_t mask = log_level == 0 ? (LOG_LEVEL_ERROR | LOG_LEVEL_WARN | LOG_LEVEL_INFO)
                    : log_level == 1 ? (LOG_LEVEL_ERROR | LOG_LEVEL_WARN)
                                     : LOG_LEVEL_ERROR;
    cfg.set_level(mask);
    cfg.set_file(file.c_str());
    cfg.set_output(LOG_OUTPUT_FILE);
    ihwb_log_open(cfg, nullptr, 0);  // an already open logger keeps its settings
}

void engine_log_release() { ihwb_log_release(); }

bool engine_log_is_open() { return logger() != nullptr; }

void elog_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write(&ihwb_log_error, fmt, ap);
    va_end(ap);
}

void elog_warn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write(&ihwb_log_warn, fmt, ap);
    va_end(ap);
}

void elog_info(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    write(&ihwb_log_info, fmt, ap);
    va_end(ap);
}

}  // namespace inkengine
