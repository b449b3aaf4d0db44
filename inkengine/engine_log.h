#pragma once
// The engine's own log. Every text goes through these functions; they write
// only while the engine logger is open (between iHWBInitialize with logging
// on and iHWBUninitialize) and do nothing otherwise.
#include <string>

namespace inkengine {

// Opens the engine logger on `file` with the level mask derived from the
// configuration's log level (0: error, warning, information; 1: error and
// warning; 2 and 3: error only).
void engine_log_open(const std::string& file, int log_level);
// Releases the engine logger; the last user closes it.
void engine_log_release();
bool engine_log_is_open();

void elog_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void elog_warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void elog_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace inkengine
