#include "logging/clog.h"

#include <cstring>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

#include "platform/c_numeric.h"
#include "platform/thread.h"

namespace {

constexpr size_t kLineBuffer = 10240;        // a line with its prefix and newline
constexpr size_t kPendingLimit = 16777215;   // above this, appending is refused
constexpr size_t kBatchBytes = 1024;
constexpr int64_t kBatchMs = 3000;

std::string absolute_base(const char* base_path) {
  std::string base = base_path;
  if (!base.empty() && base[0] == '/') return base;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return base;
  while (base.compare(0, 2, "./") == 0) base.erase(0, 2);
  return std::string(cwd) + "/" + base;
}

}  // namespace

CLog::CLog(const char* base_path) : CLog(base_path, Options()) {}

CLog::CLog(const char* base_path, const Options& options)
    : file_count_(options.file_count > 0 ? options.file_count : 1),
      size_limit_(options.size_limit),
      clock_(options.clock ? options.clock : &platform::system_monotonic_clock()),
      poll_ms_(options.poll_ms > 0 ? options.poll_ms : 100) {
  // The folder is resolved once: a later change of the current folder does not
  // move the log.
  if (base_path) {
    base_path_ = absolute_base(base_path);
    open_file(false);
  }
  writer_ = platform::start_thread([this] { run(nullptr, 0); });
}

CLog::~CLog() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  close_file();
}

void CLog::set_level(int level) { level_.store(level); }

std::string CLog::now_text() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm tm;
  localtime_r(&tv.tv_sec, &tm);
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
           tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
           static_cast<int>(tv.tv_usec / 1000));
  return buffer;
}

int CLog::append(int min_level, const char* prefix, const char* fmt, va_list args) {
  if (!fmt || !*fmt || level_.load() > min_level) return 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (pending_.size() > kPendingLimit) return -1;
  }
  char line[kLineBuffer + 1] = {};
  const platform::CNumericScope numbers;
  int n = snprintf(line, sizeof line, prefix, now_text().c_str());
  size_t len = n > 0 ? static_cast<size_t>(n) : 0;
  // The text is cut so that the line and its newline fit in kLineBuffer bytes.
  const int m = vsnprintf(line + len, kLineBuffer - len, fmt, args);
  if (m > 0) {
    const size_t wanted = len + static_cast<size_t>(m);
    size_t end = std::min(wanted, kLineBuffer - 1);
    if (end < wanted) {
      while (end > len && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    }
    len = end;
    line[len] = '\0';
  }
  if (len == 0 || line[len - 1] != '\n') line[len++] = '\n';
  std::lock_guard<std::mutex> guard(lock_);
  if (pending_.size() > kPendingLimit) return -1;
  pending_.append(line, len);
  return 0;
}

#define CLOG_FRONT(name, min_level, prefix)   \
  int CLog::name(const char* fmt, ...) {      \
    va_list args;                             \
    va_start(args, fmt);                      \
    const int rc = append(min_level, prefix, fmt, args); \
    va_end(args);                             \
    return rc;                                \
  }

CLOG_FRONT(debug, 1, "[%s] Debug:")
CLOG_FRONT(warn, 2, "[%s] Warn:")
CLOG_FRONT(error, 3, "[%s] Error:")
CLOG_FRONT(print, 0x7FFFFFFF, "[%s] ")
#undef CLOG_FRONT

uint32_t CLog::run(void*, uint32_t) {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    const int64_t now = clock_->now_ms();
    std::string batch;
    if (stop_ || pending_.size() >= kBatchBytes || now - last_write_ms_ >= kBatchMs)
      batch.swap(pending_);
    const bool stopping = stop_;
    if (!batch.empty()) {
      guard.unlock();
      write_batch(batch);
      last_write_ms_ = clock_->now_ms();
      guard.lock();
      continue;
    }
    if (stopping) return 0;
    wake_.wait_for(guard, std::chrono::milliseconds(poll_ms_));
  }
}

void CLog::write_batch(const std::string& text) {
  if (file_ == stdout) {
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
    return;
  }
  if (size_ >= size_limit_) {
    if (++index_ >= file_count_) {
      index_ = 0;
      truncate_on_open_ = true;  // after the first wrap every file starts empty
    }
    size_ = 0;
    open_file(truncate_on_open_);
    if (file_ == stdout) {
      fwrite(text.data(), 1, text.size(), stdout);
      fflush(stdout);
      return;
    }
  }
  fwrite(text.data(), 1, text.size(), file_);
  fflush(file_);
  size_ += static_cast<int64_t>(text.size());
}

void CLog::open_file(bool truncate) {
  if (file_ != stdout) fclose(file_);
  file_ = stdout;
  char path[4096];
  snprintf(path, sizeof path, "%s_%d.log", base_path_.c_str(), index_);
  FILE* f = fopen(path, truncate ? "we" : "ae");
  if (!f) {
    fprintf(stderr, "Open LOG %s failed.\n", path);
    size_ = 0;
    return;
  }
  file_ = f;
  fseek(file_, 0, SEEK_END);
  const long pos = ftell(file_);
  size_ = pos > 0 ? pos : 0;
}

void CLog::close_file() {
  if (file_ != stdout) fclose(file_);
  file_ = stdout;
}
