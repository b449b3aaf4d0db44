#pragma once
// The levelled logger: owns a copy of a configuration, an output object and a lock,
// and turns each message into one line with an optional prefix (time, level tag,
// process, thread, subject), written to the log file, the console and the debug sink
// as the output mask says. It rotates the file past its size limit, keeping
// time-stamped copies and pruning old ones, frames the file with head and tail
// banners and re-reads its settings file while it runs.
//
// Two instantiations exist (see the aliases at the end): the ink engine's logger
// (one process, thread lock) and the application-level logger (lock shared by name
// across processes). Code reaches them through logging/log_front.h.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "logging/log_cfg.h"
#include "logging/log_io.h"

// Time and identity sources of a logger; tests install fixed ones for golden lines.
class Log_Env {
 public:
  virtual ~Log_Env() = default;
  virtual int64_t wall_seconds() const;  // seconds since 1970-01-01 UTC
  virtual uint32_t tick_ms() const;      // monotonic milliseconds (wraps at 2^32)
  virtual int pid() const;
  virtual uint32_t tid() const;
  virtual void sleep_ms(int ms) const;
};
// The real clock, process and thread ids.
const Log_Env& log_system_env();

// Differences between the two loggers.
struct Log_Engine_Flavor {
  static constexpr size_t kMaxLine = 65535;
  static constexpr bool kLongBanner = true;
  static constexpr size_t kMaxBackupStem = 511;
};
struct Log_App_Flavor {
  static constexpr size_t kMaxLine = 81919;
  static constexpr bool kLongBanner = false;
  static constexpr size_t kMaxBackupStem = 259;
};

template <class IO, class LOCK, class CFG, class FLAVOR>
class Log_Impl_T {
 public:
  Log_Impl_T();
  virtual ~Log_Impl_T();
  Log_Impl_T(const Log_Impl_T&) = delete;
  Log_Impl_T& operator=(const Log_Impl_T&) = delete;

  // Closes first when open. `shared` (may be null) lends its output file and lock.
  // 0, or the error number of opening the file.
  virtual int open(const CFG& cfg, Log_IO* shared, int mode_arg);
  virtual int close();
  virtual int lock(int timeout_ms);  // -1 without a lock
  virtual int unlock();
  virtual int log_msg_w(uint32_t level, const wchar_t* text);
  virtual int log_msg(uint32_t level, const char* text);
  // `style` 0 uses the configured style. 0 when written or output is off; the
  // level mask when the level is filtered out.
  virtual int log_msg_i_w(const wchar_t* subject, uint32_t level, uint32_t style,
                          const wchar_t* text);
  virtual int log_msg_i(const char* subject, uint32_t level, uint32_t style, const char* text);
  virtual int write_raw(const void* bytes, size_t length);
  virtual void write_rule(char c);
  virtual char* format_hex(uint32_t value, char* buffer, size_t size);
  virtual const char* level_name(uint32_t level) const;
  virtual size_t encode(void* bytes, size_t length);
  virtual bool accepts_level(uint32_t level) const { return (void)level, true; }
  virtual bool subject_enabled(uint32_t subject) const;
  virtual void write_head_banner(bool created);
  virtual void write_tail_banner(bool end);
  virtual int backup();
  // With the line lock held: rotates when `incoming` more bytes would pass the
  // maximum size of the file under the name, excluding the other processes.
  void rotate_if_full(size_t incoming);
  // `buffer` holds at least 128 bytes.
  virtual char* time_text(char* buffer, bool file_name_form, bool short_form);
  virtual int reload_config();

  void flush();

  const CFG& config() const { return cfg_; }
  Log_IO* output() const { return io_; }
  // The masks in force (a settings reload may change them while lines are written).
  uint32_t output_mask() const { return output_.load(std::memory_order_relaxed); }
  uint32_t level_mask() const { return level_.load(std::memory_order_relaxed); }
  // Time and id sources; null restores the real ones. Set before open.
  void set_env(const Log_Env* env) { env_ = env ? env : &log_system_env(); }

 private:
  void write_text(const char* text);  // puts, or wide when charset is 2
  bool passes_filter(const char* subject, const char* text) const;
  int log_line(const char* subject, uint32_t level, uint32_t style, const char* text,
               bool wide);
  void sync_masks();

  CFG cfg_;
  // Copies of the configuration's masks, read by writers without the lock.
  std::atomic<uint32_t> output_{0};
  std::atomic<uint32_t> level_{0};
  std::atomic<uint32_t> style_{0};
  std::atomic<uint32_t> console_level_{0};
  std::atomic<bool> flush_{false};
  Log_IO* io_ = nullptr;
  bool io_owned_ = true;
  Log_Mutex* lock_ = nullptr;
  bool lock_owned_ = false;
  std::atomic<int64_t> last_reload_check_{0};
  const Log_Env* env_;
};

// Tokens that make each logger's output a type of its own.
struct Log_Tok_Engine_File {};
struct Log_Tok_App_File {};

using Log_Engine_Logger = Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_Engine_File>,
                                     Log_Thread_Mutex, Log_Cfg_T, Log_Engine_Flavor>;
using Log_App_Logger = Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_App_File>,
                                  Log_Win32_Process_Mutex, Log_Cfg_T, Log_App_Flavor>;

extern template class Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_Engine_File>,
                                 Log_Thread_Mutex, Log_Cfg_T, Log_Engine_Flavor>;
extern template class Log_Impl_T<Log_Uni_Type<Log_IO_FILE, Log_Tok_App_File>,
                                 Log_Win32_Process_Mutex, Log_Cfg_T, Log_App_Flavor>;
