#pragma once
// Last-chance crash handling: handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT on an alternate signal stack, plus a std::terminate handler. On a crash
// the handler writes one text dump (signal, code, fault address, thread id, raw
// backtrace, a copy of /proc/self/maps), optionally runs an uploader program in a
// child (fork+exec, waited for with a time limit), then restores the default action
// and re-raises the signal so the process ends as it would have.
//
// One core per process: every install replaces the previous configuration (the
// last user to install wins). Everything that runs at crash time is
// async-signal-safe; strings are copied into fixed buffers at install time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/thread.h"

namespace platform {

// Local wall-clock time of the crash.
struct CrashTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Fills `out` (capacity `size`, always NUL-terminated) with the dump's file name,
// without folder. Called inside the signal handler: async-signal-safe work only
// (no allocation, no stdio, no locks).
using CrashFileNameFn = void (*)(char* out, size_t size, const CrashTime& time, void* user);

struct CrashHandlerOptions {
  // Folder of the dump; empty: the current directory.
  std::string folder;
  // Null: "<program name>_<YYYYMMDD>_<hhmmss>.dmp".
  CrashFileNameFn file_name = nullptr;
  void* user = nullptr;
  // Program and arguments run after the dump; the dump's path is appended as the
  // last argument. Empty: nothing runs.
  std::vector<std::string> uploader;
  // Time the crashing process waits for the uploader before killing it.
  int uploader_timeout_ms = 60000;
};

// Installs the handlers (and gives the calling thread an alternate stack).
// Returns false when a handler could not be installed.
bool install_crash_handler(const CrashHandlerOptions& options);
// Restores the default signal actions and the previous terminate handler.
void uninstall_crash_handler();
// While the handlers are installed, a thread that receives this signal (a real-time
// one, so no other use meets it) writes one line to standard error,
// "signal stack of thread <tid>: yes" or ": no": whether it has an alternate signal
// stack, so whether a stack overflow on it would still leave a dump. A test sends it
// to each thread of a running program.
int crash_stack_report_signal();
// The threads the suite starts get their alternate stacks from platform::start_thread
// (platform/thread.h), which also declares crash_alt_stack_for_this_thread.

// --- Async-signal-safe helpers for file-name callbacks ---

// Writes "<prefix><sep>YYYYMMDD<sep>hhmmss.dmp" into out.
void crash_format_name(char* out, size_t size, const char* prefix, char separator,
                       const CrashTime& time);
// Breaks seconds since 1970 (UTC) plus an offset east of UTC into a CrashTime.
CrashTime crash_time_from_epoch(int64_t seconds, long utc_offset_seconds);

}  // namespace platform
