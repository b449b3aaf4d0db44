// Signal-time code in this file calls only async-signal-safe functions: open, read,
// write, close, clock_gettime, fork (_Fork), execve, waitpid, kill, nanosleep,
// sigaction, sigprocmask, sigaltstack, raise, pause and _exit. backtrace() is primed at install
// time so that it does not load its unwinder inside the handler.
#include "platform/crash/crash_handler.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/paths.h"
#include "platform/thread.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr size_t kPathSize = 4096;
constexpr size_t kNameSize = 512;
constexpr int kMaxUploaderArgs = 16;
constexpr size_t kArgStorage = 8192;
constexpr int kMaxFrames = 128;

// Everything the handler reads, fixed-size and filled at install time.
struct Config {
  char folder[kPathSize];
  char program_name[kNameSize];
  CrashFileNameFn file_name;
  void* user;
  char arg_storage[kArgStorage];
  char* uploader_argv[kMaxUploaderArgs + 2];  // + dump path + null
  int uploader_argc;
  int uploader_timeout_ms;
  long utc_offset;
};

// An install fills the copy the handler does not read and then hands it over, so a
// crash on one thread while another installs reads one whole configuration.
Config g_configs[2];
std::atomic<Config*> g_config{&g_configs[0]};
std::mutex g_install_mutex;
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
struct sigaction g_previous_report;
std::terminate_handler g_previous_terminate = nullptr;

// Thread id of the thread that writes the dump; 0 while nobody crashed.
std::atomic<long> g_owner_tid{0};
volatile sig_atomic_t g_from_terminate = 0;

// Buffers used at crash time (only by the owning thread).
char g_dump_path[kPathSize];
void* g_frames[kMaxFrames];

// --- async-signal-safe text output ---

class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  ~Out() { flush(); }
  Out& str(const char* s) {
    while (*s) put(*s++);
    return *this;
  }
  Out& dec(long long v) {
    char tmp[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) put('-');
    while (n) put(tmp[--n]);
    return *this;
  }
  Out& hex(uintptr_t v) {
    static const char digits[] = "0123456789abcdef";
    char tmp[2 * sizeof(uintptr_t)];
    int n = 0;
    do {
      tmp[n++] = digits[v & 0xF];
      v >>= 4;
    } while (v);
    str("0x");
    while (n) put(tmp[--n]);
    return *this;
  }
  Out& two(int v) {
    put(static_cast<char>('0' + (v / 10) % 10));
    put(static_cast<char>('0' + v % 10));
    return *this;
  }
  void raw(const char* data, size_t size) {
    flush();
    write_all(data, size);
  }
  void flush() {
    write_all(buf_, len_);
    len_ = 0;
  }

 private:
  void put(char c) {
    if (len_ == sizeof(buf_)) flush();
    buf_[len_++] = c;
  }
  void write_all(const char* data, size_t size) {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  int fd_;
  char buf_[512];
  size_t len_ = 0;
};

size_t safe_copy(char* out, size_t size, size_t pos, const char* s) {
  while (*s && pos + 1 < size) out[pos++] = *s++;
  if (size) out[pos < size ? pos : size - 1] = '\0';
  return pos;
}

long current_tid_raw() { return static_cast<long>(syscall(SYS_gettid)); }

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

// TracerPid from /proc/self/status, read without allocation.
bool traced_now() {
  int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
  ::close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char key[] = "TracerPid:";
  for (ssize_t i = 0; i + static_cast<ssize_t>(sizeof(key)) - 1 < n; ++i) {
    if ((i == 0 || buf[i - 1] == '\n') && std::memcmp(buf + i, key, sizeof(key) - 1) == 0) {
      const char* p = buf + i + sizeof(key) - 1;
      while (*p == ' ' || *p == '\t') ++p;
      return *p >= '1' && *p <= '9';
    }
  }
  return false;
}

CrashTime now_local(const Config& config) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return crash_time_from_epoch(ts.tv_sec, config.utc_offset);
}

void build_dump_path(const Config& config, const CrashTime& t) {
  char name[kNameSize];
  name[0] = '\0';
  if (config.file_name)
    config.file_name(name, sizeof(name), t, config.user);
  else
    crash_format_name(name, sizeof(name), config.program_name, '_', t);
  size_t pos = 0;
  g_dump_path[0] = '\0';
  if (config.folder[0]) {
    pos = safe_copy(g_dump_path, sizeof(g_dump_path), pos, config.folder);
    pos = safe_copy(g_dump_path, sizeof(g_dump_path), pos, "/");
  }
  safe_copy(g_dump_path, sizeof(g_dump_path), pos, name);
}

void write_dump(const Config& config, int sig, const siginfo_t* info, const CrashTime& t) {
  int fd = ::open(g_dump_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  {
    Out out(fd);
    out.str("crash dump\nprogram: ").str(config.program_name).str("\n");
    out.str("pid: ").dec(getpid()).str("\n");
    out.str("thread id: ").dec(current_tid_raw()).str("\n");
    out.str("signal: ").dec(sig).str(" (").str(signal_name(sig)).str(")\n");
    out.str("reason: ").str(g_from_terminate ? "std::terminate" : "signal").str("\n");
    out.str("code: ").dec(info ? info->si_code : 0).str("\n");
    out.str("fault address: ").hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0).str("\n");
    out.str("time: ").dec(t.year).str("-").two(t.month).str("-").two(t.day).str(" ");
    out.two(t.hour).str(":").two(t.minute).str(":").two(t.second).str("\n");
    out.str("backtrace:\n");
    int frames = backtrace(g_frames, kMaxFrames);
    for (int i = 0; i < frames; ++i) out.hex(reinterpret_cast<uintptr_t>(g_frames[i])).str("\n");
    out.str("maps:\n");
    int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
      char chunk[4096];
      ssize_t n;
      while ((n = ::read(maps, chunk, sizeof(chunk))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.raw(chunk, static_cast<size_t>(n));
      ::close(maps);
    }
  }
  fsync(fd);
  ::close(fd);
}

int64_t monotonic_ms_raw() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void run_uploader(Config& config) {
  if (config.uploader_argc == 0) return;
  config.uploader_argv[config.uploader_argc] = g_dump_path;
  config.uploader_argv[config.uploader_argc + 1] = nullptr;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  pid_t pid = _Fork();  // no atfork handlers: safe inside a signal handler
#else
  pid_t pid = fork();
#endif
  if (pid < 0) return;
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(config.uploader_argv[0], config.uploader_argv, environ);
    _exit(127);
  }
  const int64_t deadline = monotonic_ms_raw() + config.uploader_timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return;
    // With SIGCHLD ignored the child is reaped by the kernel: watch it with kill(0).
    if (r < 0 && errno == ECHILD && kill(pid, 0) != 0) return;
    if (monotonic_ms_raw() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    struct timespec pause_time = {0, 10 * 1000 * 1000};
    nanosleep(&pause_time, nullptr);
  }
}

[[noreturn]] void reraise(int sig) {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof(dfl));
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(sig);
  // A signal whose default action did not end the process (it should not happen).
  _exit(128 + sig);
}

void on_signal(int sig, siginfo_t* info, void*) {
  const long tid = current_tid_raw();
  long expected = 0;
  if (!g_owner_tid.compare_exchange_strong(expected, tid)) {
    // A fault inside our own handler: give up at once.
    if (expected == tid) reraise(sig);
    // Another thread is already writing the dump; it ends the process.
    for (;;) pause();
  }
  if (!traced_now()) {
    Config& config = *g_config.load(std::memory_order_acquire);
    CrashTime t = now_local(config);
    build_dump_path(config, t);
    write_dump(config, sig, info, t);
    run_uploader(config);
  }
  reraise(sig);
}

void on_stack_report(int) {
  const int saved_errno = errno;
  stack_t current;
  const bool has_stack = sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
  {
    // Written at once when it goes out of scope: lines of threads answering together
    // do not mix.
    Out out(STDERR_FILENO);
    out.str("signal stack of thread ").dec(current_tid_raw()).str(has_stack ? ": yes\n" : ": no\n");
  }
  errno = saved_errno;
}

void on_terminate() {
  g_from_terminate = 1;
  abort();
}

bool copy_config(const CrashHandlerOptions& options) {
  Config* const shown = g_config.load(std::memory_order_relaxed);
  Config& c = shown == &g_configs[0] ? g_configs[1] : g_configs[0];
  safe_copy(c.folder, sizeof(c.folder), 0, options.folder.c_str());
  safe_copy(c.program_name, sizeof(c.program_name), 0, program_name().c_str());
  c.file_name = options.file_name;
  c.user = options.user;
  c.uploader_timeout_ms = options.uploader_timeout_ms < 0 ? 0 : options.uploader_timeout_ms;
  c.uploader_argc = 0;
  size_t pos = 0;
  if (options.uploader.size() > static_cast<size_t>(kMaxUploaderArgs)) return false;
  for (const std::string& arg : options.uploader) {
    if (pos + arg.size() + 1 > sizeof(c.arg_storage)) return false;
    std::memcpy(c.arg_storage + pos, arg.c_str(), arg.size() + 1);
    c.uploader_argv[c.uploader_argc++] = c.arg_storage + pos;
    pos += arg.size() + 1;
  }
  // The zone as the C library set it up at its first use: tzset() would read it anew
  // and free the text it keeps while Qt's thread may be doing the same.
  time_t now = time(nullptr);
  struct tm local;
  c.utc_offset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
  g_config.store(&c, std::memory_order_release);
  return true;
}

}  // namespace

bool install_crash_handler(const CrashHandlerOptions& options) {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  if (!copy_config(options)) return false;
  // Load the unwinder now: its first use may allocate.
  void* prime[2];
  backtrace(prime, 2);
  crash_alt_stack_for_this_thread();

  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_sigaction = on_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  bool ok = true;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction* previous = g_installed ? nullptr : &g_previous[i];
    if (sigaction(kSignals[i], &sa, previous) != 0) ok = false;
  }
  struct sigaction report;
  std::memset(&report, 0, sizeof(report));
  report.sa_handler = on_stack_report;
  report.sa_flags = SA_RESTART;
  sigemptyset(&report.sa_mask);
  if (sigaction(crash_stack_report_signal(), &report, g_installed ? nullptr : &g_previous_report) != 0)
    ok = false;
  if (!g_installed) g_previous_terminate = std::set_terminate(on_terminate);
  g_installed = true;
  return ok;
}

void uninstall_crash_handler() {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  sigaction(crash_stack_report_signal(), &g_previous_report, nullptr);
  std::set_terminate(g_previous_terminate);
  g_installed = false;
}

int crash_stack_report_signal() { return SIGRTMIN + 3; }

void crash_format_name(char* out, size_t size, const char* prefix, char separator,
                       const CrashTime& t) {
  if (!out || size == 0) return;
  char stamp[32];
  int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  int widths[] = {4, 2, 2, 2, 2, 2};
  size_t n = 0;
  stamp[n++] = separator;
  for (int i = 0; i < 6; ++i) {
    if (i == 3) stamp[n++] = separator;
    int v = values[i] < 0 ? 0 : values[i];
    for (int w = widths[i] - 1; w >= 0; --w) {
      int div = 1;
      for (int k = 0; k < w; ++k) div *= 10;
      stamp[n++] = static_cast<char>('0' + (v / div) % 10);
    }
  }
  stamp[n] = '\0';
  size_t pos = safe_copy(out, size, 0, prefix ? prefix : "");
  pos = safe_copy(out, size, pos, stamp);
  safe_copy(out, size, pos, ".dmp");
}

CrashTime crash_time_from_epoch(int64_t seconds, long utc_offset_seconds) {
  int64_t s = seconds + utc_offset_seconds;
  int64_t days = s / 86400;
  int64_t rem = s % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  CrashTime t;
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem % 3600 / 60);
  t.second = static_cast<int>(rem % 60);
  // Civil date from a day count (proleptic Gregorian calendar).
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  return t;
}

}  // namespace platform
