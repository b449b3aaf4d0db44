#include "logging/log_impl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/debug_sink.h"
#include "platform/paths.h"
#include "platform/process_info.h"

// ---- time and identity sources ----

int64_t Log_Env::wall_seconds() const { return static_cast<int64_t>(time(nullptr)); }
uint32_t Log_Env::tick_ms() const { return static_cast<uint32_t>(platform::monotonic_ms()); }
namespace {

// Process and thread ids asked for with every line are cached per thread; a fork
// starts a new generation, so a child never reports its parent's ids.
std::atomic<unsigned> g_fork_generation{0};

struct Ids {
  unsigned generation = ~0u;
  int pid = 0;
  uint32_t tid = 0;
};

const Ids& current_ids() {
  static const bool registered =
      pthread_atfork(nullptr, nullptr, [] { g_fork_generation.fetch_add(1); }) == 0;
  (void)registered;
  thread_local Ids ids;
  const unsigned generation = g_fork_generation.load(std::memory_order_relaxed);
  if (ids.generation != generation) {
    ids.pid = platform::current_pid();
    ids.tid = platform::current_tid();
    ids.generation = generation;
  }
  return ids;
}

}  // namespace

int Log_Env::pid() const { return current_ids().pid; }
uint32_t Log_Env::tid() const { return current_ids().tid; }
void Log_Env::sleep_ms(int ms) const { usleep(static_cast<useconds_t>(ms) * 1000); }

const Log_Env& log_system_env() {
  static const Log_Env env;
  return env;
}

namespace {

const char kRule[] = "=============================================================\n";
const char kTags[10][16] = {"UNK", "CRT", "ERR", "WAN", "INF", "VBS", "DBG", "PRF", "TRC", "SPK"};
// Settings are examined at most this often.
constexpr int64_t kReloadSeconds = 10;
// A line time that drifts this far from the wall clock (tick wrap, clock set) is
// taken from the wall clock again.
constexpr int64_t kMaxDriftSeconds = 2;

void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* fmt, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  const int n = vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n <= 0) return;
  if (static_cast<size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(args, fmt);
  vsnprintf(&big[0], big.size(), fmt, args);
  va_end(args);
  big.resize(static_cast<size_t>(n));
  out += big;
}

// `prefix`, the value as "%04x" would write it, and "]".
void append_id(std::string& out, const char* prefix, unsigned value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out += prefix;
  for (int pad = n; pad < 4; ++pad) out += '0';
  while (n > 0) out += digits[--n];
  out += ']';
}

// "[%-8.8s]" counted in characters: cut or padded to eight of them.
void append_subject(std::string& out, const char* subject) {
  out += '[';
  int chars = 0;
  for (const char* p = subject; *p && chars < 8; ++chars) {
    do {
      out += *p++;
    } while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80);
  }
  out.append(static_cast<size_t>(8 - chars), ' ');
  out += ']';
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Cuts `text` to at most `max` bytes without splitting a UTF-8 sequence.
size_t utf8_cut(const char* text, size_t length, size_t max) {
  if (length <= max) return length;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

template <class IO, class LOCK, class CFG, class FLAVOR>
Log_Impl_T<IO, LOCK, CFG, FLAVOR>::Log_Impl_T()
    : cfg_("orvo.log", "Running Information", 0), env_(&log_system_env()) {
  sync_masks();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
Log_Impl_T<IO, LOCK, CFG, FLAVOR>::~Log_Impl_T() {
  close();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::sync_masks() {
  output_.store(cfg_.output(), std::memory_order_relaxed);
  level_.store(cfg_.level(), std::memory_order_relaxed);
  style_.store(cfg_.style(), std::memory_order_relaxed);
  console_level_.store(cfg_.console_level(), std::memory_order_relaxed);
  flush_.store(cfg_.flush(), std::memory_order_relaxed);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::open(const CFG& cfg, Log_IO* shared, int mode_arg) {
  close();
  if (shared && shared->owner()) cfg_.merge_from(shared->owner());
  cfg_ = cfg;

  if (cfg_.start_time() == 0) {
    int64_t now = env_->wall_seconds();
    uint32_t tick = env_->tick_ms();
    if (cfg_.align_start()) {
      const int64_t first = now;
      // Bounded, so a stopped clock cannot hold open forever.
      for (int i = 0; i < 2000 && now == first; ++i) {
        env_->sleep_ms(1);
        now = env_->wall_seconds();
        tick = env_->tick_ms();
      }
    }
    cfg_.set_start(now, tick);
  }
  // The locale setting is kept in the record but never applied: a library does not
  // change the process locale, and narrow text is UTF-8 throughout.
  sync_masks();
  last_reload_check_.store(0);

  if (shared && shared->get_lock()) {
    lock_ = shared->get_lock();
    lock_owned_ = false;
  } else {
    std::string name = std::string("Orvo_Logger_Mutex_") + cfg_.title();
    std::replace(name.begin(), name.end(), ' ', '_');
    LOCK* lock = new LOCK;
    const int rc = lock->open(name.c_str());
    if (rc != 0)
      printf("Log_Impl_T::open open lock name %s failed, error = %d.\n", name.c_str(), rc);
    lock_ = lock;
    lock_owned_ = true;
  }

  if (cfg_.output() & LOG_OUTPUT_FILE) {
    lock_->lock(-1);
    if (shared) {
      io_ = shared;
      io_owned_ = false;
    } else {
      IO* io = new IO;
      io->set_lock(lock_);
      io_ = io;
      io_owned_ = true;
      const std::string dir = path_dirname(cfg_.file(), '/');
      if (!dir.empty()) make_path_dirs(dir, false, true);
      const int rc = io->open(cfg_.file(), lock_, cfg_.mode(), mode_arg);
      if (rc != 0) {
        lock_->unlock();
        return rc;
      }
      if (cfg_.head()) write_head_banner(true);
      io->set_owner(&cfg_);
    }
    lock_->unlock();
  }
  return 0;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::close() {
  if (io_) {
    if (lock_) lock_->lock(-1);
    if (io_owned_) {
      if (cfg_.head() && io_->handle()) write_tail_banner(true);
      io_->close();
      delete io_;
    }
    io_ = nullptr;
    if (lock_) lock_->unlock();
  }
  if (lock_ && lock_owned_) {
    lock_->close();
    delete lock_;
  }
  lock_ = nullptr;
  lock_owned_ = false;
  io_owned_ = true;
  return 0;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::lock(int timeout_ms) {
  return lock_ ? lock_->lock(timeout_ms) : -1;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::unlock() {
  return lock_ ? lock_->unlock() : -1;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::flush() {
  if (lock_) lock_->lock(-1);
  if (io_) io_->flush();
  if (lock_) lock_->unlock();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::log_msg_w(uint32_t level, const wchar_t* text) {
  return log_msg_i_w(nullptr, level, 0, text);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::log_msg(uint32_t level, const char* text) {
  return log_msg_i(nullptr, level, 0, text);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::log_msg_i(const char* subject, uint32_t level,
                                                 uint32_t style, const char* text) {
  return log_line(subject, level, style, text ? text : "", false);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::log_msg_i_w(const wchar_t* subject, uint32_t level,
                                                   uint32_t style, const wchar_t* text) {
  // Wide lines are written as UTF-8 like narrow ones (the file has one encoding).
  std::wstring wtext = text ? text : L"";
  if (wtext.size() > FLAVOR::kMaxLine) wtext.resize(FLAVOR::kMaxLine);
  const std::string narrow = platform::wide_to_utf8(wtext);
  if (subject) {
    const std::string nsubject = platform::wide_to_utf8(subject);
    return log_line(nsubject.c_str(), level, style, narrow.c_str(), true);
  }
  return log_line(nullptr, level, style, narrow.c_str(), true);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
bool Log_Impl_T<IO, LOCK, CFG, FLAVOR>::passes_filter(const char* subject, const char* text) const {
  for (const std::string& word : cfg_.exclude()) {
    if (subject && word == subject) return false;
    if (std::strstr(text, word.c_str())) return false;
  }
  if (cfg_.include().empty()) return true;
  for (const std::string& word : cfg_.include()) {
    if (subject && word == subject) return true;
    if (std::strstr(text, word.c_str())) return true;
  }
  return false;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::log_line(const char* subject, uint32_t level,
                                                uint32_t style, const char* text, bool wide) {
  reload_config();
  if (style == 0) style = style_.load(std::memory_order_relaxed);
  style &= 0xFF;
  const uint32_t output = output_.load(std::memory_order_relaxed);
  const uint32_t level_mask = level_.load(std::memory_order_relaxed);
  if (output == 0) return 0;
  if ((level & level_mask) == 0) return static_cast<int>(level_mask);
  if (!passes_filter(subject, text)) return 0;

  // One buffer per thread, reused: no allocation per line once it has grown.
  thread_local std::string line;
  line.clear();
  char stamp[128];
  if (style & LOG_STYLE_LONG_TIME) {
    line += '[';
    line += time_text(stamp, false, false);
    line += ']';
  } else if (style & LOG_STYLE_SHORT_TIME) {
    line += '[';
    line += time_text(stamp, false, true);
    line += ']';
  }
  if (style & LOG_STYLE_LEVEL) {
    line += '[';
    line += level_name(level);
    line += ']';
  }
  if (style & LOG_STYLE_PROCESS) append_id(line, "[Px", static_cast<unsigned>(env_->pid()));
  if (style & LOG_STYLE_THREAD) append_id(line, "[Tx", static_cast<unsigned>(env_->tid()));
  if ((style & LOG_STYLE_SUBJECT) && subject) append_subject(line, subject);
  if (!line.empty()) line += ' ';
  const size_t room = FLAVOR::kMaxLine > line.size() + 1 ? FLAVOR::kMaxLine - line.size() - 1 : 0;
  const size_t text_len = std::strlen(text);
  line.append(text, utf8_cut(text, text_len, room));
  if ((style & LOG_STYLE_NEWLINE) && (line.empty() || (line.back() != '\n' && line.back() != '\r')))
    line += '\n';

  if (output & LOG_OUTPUT_FILE) {
    // Only this process's threads are held back per line; other processes are
    // excluded around rotation alone.
    if (lock_) lock_->lock_local();
    try {
      if (io_) {
        if (io_->size() + line.size() > cfg_.maxsize()) rotate_if_full(line.size());
        if (cfg_.encode() != 0) {
          std::string coded = line;
          encode(&coded[0], coded.size());
          io_->write(coded.c_str(), coded.size() + 1);  // the terminating zero stays plain
        } else {
          write_text(line.c_str());
        }
        if (flush_.load(std::memory_order_relaxed)) io_->flush();
      }
    } catch (...) {
      printf(wide ? "\nLog_Impl_T<IO, LOCK, CFG>::log_msg_i_w catch exception CATCHED.\n"
                  : "\nLog_Impl_T<IO, LOCK, CFG>::log_msg_i catch exception CATCHED.\n");
    }
    if (lock_) lock_->unlock_local();
  }
  if ((output & LOG_OUTPUT_CONSOLE) && (level & console_level_.load(std::memory_order_relaxed))) {
    fputs(line.c_str(), stdout);
  }
  if (output & LOG_OUTPUT_DEBUGGER) platform::debug_output(line);
  if (output & LOG_OUTPUT_MSGBOX) {
    // Message boxes for diagnostics go to the debug sink, under the box's caption.
    platform::debug_output(std::string(wide ? "Logger" : cfg_.title()) + ": " + line);
  }
  return 0;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::write_text(const char* text) {
  if (!io_) return;
  if (cfg_.charset() == 2)
    io_->write_w(platform::utf8_to_wide(text).c_str());
  else
    io_->puts(text);
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::write_raw(const void* bytes, size_t length) {
  if (lock_) lock_->lock(-1);
  int result = -1;
  if (io_) {
    std::string copy(static_cast<const char*>(bytes), length);
    encode(&copy[0], copy.size());
    result = static_cast<int>(io_->write(copy.data(), copy.size()));
  }
  if (lock_) lock_->unlock();
  return result;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::write_rule(char c) {
  if (!io_ || !io_->handle()) return;
  if (lock_) lock_->lock(-1);
  std::string rule(80, c);
  rule += '\n';
  write_text(rule.c_str());
  io_->flush();
  if (lock_) lock_->unlock();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
char* Log_Impl_T<IO, LOCK, CFG, FLAVOR>::format_hex(uint32_t value, char* buffer, size_t size) {
  if (buffer && size > 8) snprintf(buffer, size, "%8x", value);
  return buffer;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
const char* Log_Impl_T<IO, LOCK, CFG, FLAVOR>::level_name(uint32_t level) const {
  if (level <= 1) return kTags[1];
  if (level > 256) return kTags[0];
  int index = 2;  // the smallest power of two not below the level
  for (uint32_t bit = 2; bit < level; bit <<= 1) ++index;
  return kTags[index];
}

template <class IO, class LOCK, class CFG, class FLAVOR>
size_t Log_Impl_T<IO, LOCK, CFG, FLAVOR>::encode(void* bytes, size_t length) {
  const uint32_t key = cfg_.encode();
  if (key != 0) {
    unsigned char* p = static_cast<unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) p[i] ^= static_cast<unsigned char>(key & 0xFF);
  }
  return length;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
bool Log_Impl_T<IO, LOCK, CFG, FLAVOR>::subject_enabled(uint32_t subject) const {
  if (subject >= 32) return true;
  return (cfg_.subjects() >> subject) & 1u;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
char* Log_Impl_T<IO, LOCK, CFG, FLAVOR>::time_text(char* buffer, bool file_name_form,
                                                   bool short_form) {
  const int64_t now = env_->wall_seconds();
  const uint32_t tick = env_->tick_ms();
  int64_t t = now;
  uint32_t ms = tick % 1000;
  if (now >= cfg_.start_time() && cfg_.start_tick() != 0) {
    const uint32_t elapsed = tick - cfg_.start_tick();  // modulo 2^32
    const int64_t derived = cfg_.start_time() + elapsed / 1000;
    if (derived - now <= kMaxDriftSeconds && now - derived <= kMaxDriftSeconds) {
      t = derived;
      ms = elapsed % 1000;
    }
  }
  // The date and time part changes once a second: each thread keeps its last one.
  struct SecondText {
    int64_t t = INT64_MIN;
    int form = -1;
    char text[64] = {};
    size_t length = 0;
  };
  thread_local SecondText last;
  const int form = file_name_form ? 2 : short_form ? 1 : 0;
  if (last.t != t || last.form != form) {
    const time_t tt = static_cast<time_t>(t);
    struct tm tm;
    localtime_r(&tt, &tm);
    static const char* const kForms[] = {"%y/%m/%d-%H:%M:%S", "%H:%M:%S", "%Y-%m-%d_%H-%M-%S"};
    last.length = strftime(last.text, sizeof last.text, kForms[form], &tm);
    last.t = t;
    last.form = form;
  }
  std::memcpy(buffer, last.text, last.length);
  size_t n = last.length;
  if (!file_name_form) {
    buffer[n++] = ' ';
    buffer[n++] = static_cast<char>('0' + ms / 100 % 10);
    buffer[n++] = static_cast<char>('0' + ms / 10 % 10);
    buffer[n++] = static_cast<char>('0' + ms % 10);
  }
  buffer[n] = '\0';
  return buffer;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::write_head_banner(bool created) {
  if (cfg_.style() == LOG_STYLE_NONE || !io_) return;
  const std::string exe = platform::program_path();
  std::string module = cfg_.module() == LOG_MODULE_EXE ? std::string() : module_path(cfg_.module());
  if (module == exe) module.clear();
  const std::string version = file_version_text(module.empty() ? exe.c_str() : module.c_str());
  char stamp[128];
  time_text(stamp, false, false);
  const int pid = env_->pid();
  std::string banner;
  if (FLAVOR::kLongBanner) {
    const std::string exe_time = exe.empty() ? " " : file_mtime_text(exe);
    const std::string module_time = module.empty() ? " " : file_mtime_text(module);
    appendf(banner,
            "%s\tKestrum log file\n\tSubject :    %s\n\t%s-Time :    %s\n\tApplication: %s %s\n"
            "\tModule:      %s %s\n\tPID: %d (0x%04x) Version: %s\n%s",
            kRule, cfg_.title(), created ? "Created" : "Continued", stamp, exe.c_str(),
            exe_time.c_str(), module.c_str(), module_time.c_str(), pid, pid, version.c_str(), kRule);
  } else {
    appendf(banner,
            "%s\tKestrum log file\n\tSubject:\t%s\n\t%s-Time:\t%s\n\tApplication:\t%s\n"
            "\tPID: %d (0x%04x) Version: %s\n%s",
            kRule, cfg_.title(), created ? "Created" : "Continued", stamp, exe.c_str(), pid, pid,
            version.c_str(), kRule);
  }
  write_text(banner.c_str());
  io_->flush();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::write_tail_banner(bool end) {
  if (cfg_.style() == LOG_STYLE_NONE || !io_) return;
  char stamp[128];
  time_text(stamp, false, false);
  const int pid = env_->pid();
  std::string banner;
  appendf(banner, "%s\t%s %s-Time: %s\n\tPID: %d (0x%04x)\n%s", kRule, cfg_.title(),
          end ? "End" : "Continue", stamp, pid, pid, kRule);
  write_text(banner.c_str());
  io_->flush();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
void Log_Impl_T<IO, LOCK, CFG, FLAVOR>::rotate_if_full(size_t incoming) {
  if (lock_) lock_->lock_machine();
  // The size seen since the last flush may be stale, and another process may have
  // rotated the file away already: decide on the file under the name now.
  io_->flush();
  io_->reopen_if_moved();
  if (io_->size() + incoming > cfg_.maxsize()) backup();
  if (lock_) lock_->unlock_machine();
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::backup() {
  if (!io_) return -1;
  const std::string live = cfg_.file();
  std::string dest = live;
  if (!cfg_.overwrite()) {
    // The stem is the live path without the extension of its last component.
    const size_t slash = live.find_last_of("/\\");
    const size_t dot = live.rfind('.');
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? live.substr(0, dot)
                                                                               : live;
    char stamp[128];
    time_text(stamp, true, false);
    dest = stem + "_" + stamp + ".log";
    // A second rotation within the same second gets a counter instead of replacing
    // the first copy; the name still matches the pruning pattern and sorts after it.
    for (int n = 1; file_exists(dest) && n < 1000; ++n) {
      char suffix[16];
      snprintf(suffix, sizeof suffix, "_%03d", n);
      dest = stem + "_" + stamp + suffix + ".log";
    }
  }
  if (cfg_.maxcount() > 0) {
    std::string folder = path_dirname(live, '/');
    if (folder.empty()) folder = "./";
    std::string name = path_basename(live, '/');
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    std::vector<std::string> copies;
    list_files(folder, name + "_*.log", copies, true);
    std::sort(copies.begin(), copies.end());
    if (copies.size() >= static_cast<size_t>(cfg_.maxcount())) {
      // The oldest copy is kept; the next one makes room.
      std::remove((copies.size() > 1 ? copies[1] : copies[0]).c_str());
    }
  }
  if (cfg_.head()) write_tail_banner(false);
  const int rc = io_->backup_to(dest.c_str());
  if (cfg_.head()) write_head_banner(false);
  return rc;
}

template <class IO, class LOCK, class CFG, class FLAVOR>
int Log_Impl_T<IO, LOCK, CFG, FLAVOR>::reload_config() {
  const int64_t now = env_->wall_seconds();
  const int64_t last = last_reload_check_.load();
  // A clock set back restarts the interval instead of stopping the reloads.
  if (now >= last && now - last <= kReloadSeconds) return 0;
  if (lock_) lock_->lock(-1);
  if (now != last_reload_check_.load()) {
    if (cfg_.settings_changed()) {
      CFG fresh = cfg_;
      fresh.read_settings(nullptr, nullptr);
      cfg_.set_output(fresh.output());
      cfg_.set_level(fresh.level());
      cfg_.set_flush(fresh.flush());
      cfg_.set_style(fresh.style());
      sync_masks();
    }
    last_reload_check_.store(now);
  }
  if (lock_) lock_->unlock();
  return 0;
}

template class Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_Engine_File>, Log_Thread_Mutex,
                          Log_Cfg_T, Log_Engine_Flavor>;
template class Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_App_File>, Log_Win32_Process_Mutex,
                          Log_Cfg_T, Log_App_Flavor>;
