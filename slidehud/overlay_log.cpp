#include "slidehud/overlay_log.h"

#include "platform/debug_sink.h"

#include <ctime>

namespace {
// The longest stamp: "2020-03-28 04.51.13.999".
constexpr std::size_t kStampBytes = 23;
}  // namespace

OverlayLog& OverlayLog::instance() {
  // Never destroyed: threads of the library may still log while the process ends.
  static OverlayLog* const log = new OverlayLog;
  return *log;
}

OverlayLog::OverlayLog(WallClock now, std::size_t bytesPerSecond)
    : now_(std::move(now)), bytesPerSecond_(bytesPerSecond) {}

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
  // The budget counts what the file gets: the stamp, the message and the newline.
  if (!takeBudgetLocked((timestamps_ ? kStampBytes : 0) + message.size() + 1)) return;
  platform::debug_output(message);
  writeLineLocked(message);
  if (file_) std::fflush(file_);
}

bool OverlayLog::takeBudgetLocked(std::size_t bytes) {
  const auto t = now_();
  if (t < secondStart_ || t - secondStart_ >= std::chrono::seconds(1)) {
    secondStart_ = t;
    secondBytes_ = 0;
    if (leftOutLines_ > 0) {
      const std::string note = format("[ppt-slidehud-error]", "log: " + std::to_string(leftOutLines_) + " lines (" +
                                                                   std::to_string(leftOutBytes_) +
                                                                   " bytes) left out, more than " +
                                                                   std::to_string(bytesPerSecond_) + " bytes in a second");
      leftOutLines_ = 0;
      leftOutBytes_ = 0;
      secondBytes_ = kStampBytes + note.size() + 1;
      platform::debug_output(note);
      writeLineLocked(note);
    }
  }
  if (secondBytes_ + bytes > bytesPerSecond_) {
    ++leftOutLines_;
    leftOutBytes_ += bytes;
    return false;
  }
  secondBytes_ += bytes;
  return true;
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
