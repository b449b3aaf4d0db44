#pragma once
// The process-wide loggers and their printf-style front ends.
//
// Code never holds a logger of its own. Each module keeps at most two:
// - the ink engine's logger (ihwb_log_*), one per process;
// - the application-level logger (log_*), one per program or library module.
// Opening and releasing are serialised across threads and processes by the named
// lock "Orvo_Log_Singleton_Mutex"; the front ends rely on the logger's own lock.
// The programs open their logger with the title "Brimdal Logging File!".
#include <cstdarg>
#include <cstdint>

#include "logging/log_cfg.h"
#include "logging/log_impl.h"

#define LOG_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

// ---- application-level logger ----
// Address of the process-wide instance pointer (null until opened).
Log_App_Logger** log_instance();
// Creates the logger when there is none and counts one more user. Call with the
// singleton lock held (log_open does).
Log_App_Logger* log_acquire();
// Opens the logger with a copy of `cfg` (a relative file path is anchored at
// module_dir of the configuration's module). When a logger exists already nothing
// changes and the result is 0.
int log_open(const Log_Cfg_T& cfg, Log_IO* shared, int mode_arg);
// Builds a record (file "orvo.log", title "Running Information", output file),
// merges the shared output's owner, copies `cfg` over it, reads the settings and
// calls log_open.
int log_open_cfg(const char* settings_file, const char* section, const Log_Cfg_T* cfg,
                 Log_Module module, Log_IO* shared, int mode_arg);
// log_open_cfg with the module holding the logging code, no shared output, mode 0.
int log_open_file(const Log_Cfg_T& cfg, const char* settings_file = nullptr,
                  const char* section = nullptr);
// Drops one user; the last release closes and destroys the logger. Always 0.
int log_release();
void log_flush(Log_App_Logger* logger);

// Each writes one line at level 2, 4, 8, 16 or 32; error and warn flush after it.
// A null logger is ignored.
void log_error(Log_App_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
void log_warn(Log_App_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
void log_info(Log_App_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
void log_verbose(Log_App_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
void log_debug(Log_App_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
// Wide twins: the format is wide; as everywhere on Linux, "%ls" takes a wide string
// and "%s" a narrow one.
void log_error_w(Log_App_Logger* logger, const wchar_t* fmt, ...);
void log_warn_w(Log_App_Logger* logger, const wchar_t* fmt, ...);
void log_info_w(Log_App_Logger* logger, const wchar_t* fmt, ...);
void log_verbose_w(Log_App_Logger* logger, const wchar_t* fmt, ...);
void log_debug_w(Log_App_Logger* logger, const wchar_t* fmt, ...);

// ---- the ink engine's logger ----
// Address of the engine's instance pointer (null until opened).
Log_Engine_Logger** ihwb_log_instance();
void ihwb_log_acquire();
// -1 when the engine's logger is open already.
int ihwb_log_open(const Log_Cfg_T& cfg, Log_IO* shared, int mode_arg);
int ihwb_log_open_cfg(const char* settings_file, const char* section, const Log_Cfg_T* cfg,
                      Log_Module module, Log_IO* shared, int mode_arg);
int ihwb_log_open_file(const Log_Cfg_T& cfg, const char* settings_file = nullptr,
                       const char* section = nullptr);
// Closes and destroys the logger at the last release. Always 0.
int ihwb_log_release();
// Error and warn flush after the line. 0 when the logger writes nothing.
int ihwb_log_error(Log_Engine_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
int ihwb_log_warn(Log_Engine_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
int ihwb_log_info(Log_Engine_Logger* logger, const char* fmt, ...) LOG_PRINTF(2, 3);
