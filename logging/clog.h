#pragma once
// CLog: the boards' small text logger. Callers append formatted lines to a pending
// buffer under a lock and return at once; a writer thread moves the pending text to
// numbered files "<base>_<n>.log" in batches (1,024 bytes or 3 seconds) and turns
// to the next file of a ring of ten when the current one reaches 16 MiB.
// gLog is the process-wide instance, writing log_0.log ... log_9.log in the folder
// that was current when the program started.
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"

#define CLOG_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual uint32_t run(void* thread, uint32_t arg) = 0;
};

class CLog : public Runnable {
 public:
  struct Options {
    int32_t size_limit = 16 * 1024 * 1024;  // a file at or above this size is left
    int32_t file_count = 10;                // files in the ring
    const platform::Clock* clock = nullptr;  // batching clock; null: the steady clock
    int poll_ms = 100;                       // the writer's idle sleep
  };

  // Null base path: lines go to the standard output. A relative base path is
  // resolved against the current folder once, here.
  explicit CLog(const char* base_path);
  CLog(const char* base_path, const Options& options);
  // Stops the writer, which writes what is still pending first.
  ~CLog() override;
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  void set_level(int level);
  // 0, also when nothing is appended (empty format, level above the call's);
  // -1 when the pending buffer already holds more than 16 MiB - 1.
  int debug(const char* fmt, ...) CLOG_PRINTF(2, 3);
  int warn(const char* fmt, ...) CLOG_PRINTF(2, 3);
  int error(const char* fmt, ...) CLOG_PRINTF(2, 3);
  int print(const char* fmt, ...) CLOG_PRINTF(2, 3);

  // Local time "YYYY-MM-DD hh:mm:ss.mmm".
  static std::string now_text();

  uint32_t run(void* thread, uint32_t arg) override;

  const std::string& base_path() const { return base_path_; }
  int32_t index() const { return index_; }

 private:
  int append(int min_level, const char* prefix, const char* fmt, va_list args);
  void open_file(bool truncate);
  void close_file();
  void write_batch(const std::string& text);

  std::mutex lock_;
  std::string base_path_;
  std::string pending_;
  std::thread writer_;
  bool stop_ = false;
  std::condition_variable wake_;
  FILE* file_ = stdout;
  std::atomic<int> level_{1};
  int64_t last_write_ms_ = 0;
  int32_t index_ = 0;
  int32_t file_count_;
  int32_t size_limit_;
  int64_t size_ = 0;
  bool truncate_on_open_ = false;
  const platform::Clock* clock_;
  int poll_ms_;
};

extern CLog gLog;
// The boards' writer of the stream front end's lines (LogSink, logging/log_stream.h):
// each goes to gLog, an error or a warning marked as such, the rest as debug lines.
void gLogLine(int level, std::string text);
