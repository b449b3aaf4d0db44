#pragma once
// The focus tool's small logger for window events, on the standard error stream:
//   - 14:03:07.512 48211 INFO: [focusview] is show!\r\n
// (time with the wall clock's milliseconds, thread id, level name, message). Levels 0
// ERROR, 1 WARNING, 2 INFO, 3 DEBUG; lines up to the reporting level (3) are written.
// One lock per level: whole lines of one level never interleave.
//
//   FILE_LOG(kLogInfo) << "[focusview] is show!";
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

namespace spotlight {

enum LogLevel { kLogError = 0, kLogWarning = 1, kLogInfo = 2, kLogDebug = 3 };

std::string NowTime();

class Output2FILE {
 public:
  // The stream lines go to: the standard error stream (tests may point it elsewhere).
  static FILE*& stream();
  static void write(const std::string& text);
};

template <typename Output>
class Log {
 public:
  Log() = default;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  ~Log();

  Log& begin(int level);
  Log& operator<<(const char* text);
  Log& operator<<(const std::string& text);

  static std::string levelName(int level);
  static int& reportLevel();

 private:
  std::ostringstream line_;
  std::mutex* lock_ = nullptr;
};

class FILELog : public Log<Output2FILE> {};

// The lock of one level (0..3); other levels share the DEBUG lock.
std::mutex& levelLock(int level);
// The line's thread id (the kernel's, as the process lists show it).
long currentThreadId();

template <typename Output>
Log<Output>& Log<Output>::begin(int level) {
  lock_ = &levelLock(level);
  std::lock_guard<std::mutex> guard(*lock_);
  line_ << "- " << NowTime() << " " << currentThreadId() << " " << levelName(level) << ": ";
  for (int i = 3; i < level; ++i) line_ << '\t';
  return *this;
}

template <typename Output>
Log<Output>& Log<Output>::operator<<(const char* text) {
  if (!lock_) return *this;
  std::lock_guard<std::mutex> guard(*lock_);
  line_ << (text ? text : "NULL");
  return *this;
}

template <typename Output>
Log<Output>& Log<Output>::operator<<(const std::string& text) {
  return *this << text.c_str();
}

template <typename Output>
Log<Output>::~Log() {
  if (!lock_) return;
  std::lock_guard<std::mutex> guard(*lock_);
  line_ << "\r\n";
  Output::write(line_.str());
}

template <typename Output>
std::string Log<Output>::levelName(int level) {
  static const char* const names[] = {"ERROR", "WARNING", "INFO", "DEBUG"};
  return level >= 0 && level <= 3 ? names[level] : "DEBUG";
}

template <typename Output>
int& Log<Output>::reportLevel() {
  static int level = kLogDebug;
  return level;
}

// Writes an ERROR line, then the message once more to the standard error stream,
// unchanged and without a line end.
void logError(const char* message);

}  // namespace spotlight

#define FILE_LOG(level)                                                               \
  if ((level) > ::spotlight::FILELog::reportLevel() || !::spotlight::Output2FILE::stream()) \
    ;                                                                                 \
  else                                                                                \
    ::spotlight::FILELog().begin(level)
