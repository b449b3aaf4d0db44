#include "slidehud/overlay_log.h"

#include "platform/debug_sink.h"

#include <ctime>

OverlayLog& OverlayLog::instance() {
  // Never destroyed: threads of the library may still log while the process ends.
  static OverlayLog* const log = new OverlayLog;
  return *log;
}

OverlayLog::OverlayLog(WallClock now) : now_(std::move(now)) {}

OverlayLog::~OverlayLog() {
  if (file_) std::fclose(file_);
}

void OverlayLog::setPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
}

std::string OverlayLog::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

bool OverlayLog::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) return false;
  emitLocked(format("[ppt-slidehud-info]", "verson=", version_, ",compile time=", __DATE__, " & ", __TIME__));
  return true;
}

bool OverlayLog::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ != nullptr;
}

void OverlayLog::setTimestamps(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  timestamps_ = on;
}

size_t OverlayLog::writeLine(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t written = writeLineLocked(message);
  if (file_) std::fflush(file_);
  return written;
}

void OverlayLog::emitLocked(const std::string& message) {
  platform::debug_output(message);
  writeLineLocked(message);
  if (file_) std::fflush(file_);
}

size_t OverlayLog::writeLineLocked(const std::string& message) {
  if (!file_) return 0;
  std::string line = timestamps_ ? stamp() + message : message;
  line += '\n';
  return std::fwrite(line.data(), 1, line.size(), file_);
}

std::string OverlayLog::stamp() const {
  const auto t = now_();
  const auto sinceEpoch = t.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  std::time_t whole = static_cast<std::time_t>(seconds.count());
  if (millis < 0) {  // before 1970: keep the second and the fraction consistent
    millis += 1000;
    --whole;
  }
  std::tm local{};
  localtime_r(&whole, &local);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
  return std::string(text, n) + '.' + std::to_string(millis);
}
