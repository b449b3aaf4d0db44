#pragma once
// The log output file, the two logger locks and the path and file utilities of the
// logging library.
//
// A logger writes through a Log_IO and serialises its writers through a Log_Mutex;
// both are reached through these small interfaces so that one logger can share the
// output file and lock of another.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/log_cfg.h"

class Log_Mutex {
 public:
  virtual ~Log_Mutex() = default;
  // 0 or an error number.
  virtual int open(const char* name) = 0;
  virtual int close() = 0;
  // `timeout_ms` -1 waits without limit. 0, or an error number (ETIMEDOUT when the
  // wait timed out: the lock is then not held).
  virtual int lock(int timeout_ms) = 0;
  virtual int unlock() = 0;
  // The stored name, or null.
  virtual const char* name() const = 0;
  // The per-line path: excludes the threads of this process only. Writers in other
  // processes need no exclusion for lines, since each line reaches the file whole
  // in one append; they are excluded only around rotation (lock_machine).
  virtual int lock_local() { return lock(-1); }
  virtual int unlock_local() { return unlock(); }
  // While lock_local is held: also excludes the other processes sharing the name.
  virtual int lock_machine() { return 0; }
  virtual int unlock_machine() { return 0; }
};

// A lock for the threads of one process.
class Log_Thread_Mutex : public Log_Mutex {
 public:
  Log_Thread_Mutex() = default;
  ~Log_Thread_Mutex() override;
  int open(const char* name) override;  // the name is ignored
  int close() override;
  int lock(int timeout_ms) override;    // waits whatever the time-out
  int unlock() override;
  const char* name() const override { return nullptr; }

 private:
  std::mutex* mutex_ = nullptr;
};

// A lock shared by every process of the machine that uses the same name: an
// exclusive flock on the lock file of that name (platform::NamedLock::lock_path),
// taken for each lock() and dropped at unlock(), plus an in-process mutex because
// flock does not exclude threads sharing one descriptor. The kernel drops the
// lock when a holder dies. Not recursive.
class Log_Win32_Process_Mutex : public Log_Mutex {
 public:
  Log_Win32_Process_Mutex() = default;
  // Opens at once when `open_now` is set.
  Log_Win32_Process_Mutex(const char* name, bool open_now);
  ~Log_Win32_Process_Mutex() override;
  int open(const char* name) override;
  int close() override;
  int lock(int timeout_ms) override;
  int unlock() override;
  const char* name() const override { return name_[0] ? name_ : nullptr; }
  int lock_local() override;
  int unlock_local() override;
  int lock_machine() override;
  int unlock_machine() override;

 private:
  int fd_ = -1;
  char name_[252] = {};
  std::mutex in_process_;
  std::thread::id owner_;
};

class Log_IO {
 public:
  virtual ~Log_IO() = default;
  // kind: 0 "a+t", 1 "a+b", 2 "wt", 3 "wb" (text and binary are the same here).
  // 0 or the C runtime error number.
  virtual int open(const char* path, Log_Mutex* lock, int kind, int unused) = 0;
  virtual int close() = 0;
  virtual size_t write(const void* bytes, size_t length) = 0;
  // Wide text is written as UTF-8.
  virtual int write_w(const wchar_t* text) = 0;
  virtual int puts(const char* text) = 0;
  virtual int truncate() = 0;
  virtual void flush() = 0;
  // Bytes in the file including what is still buffered; other writers' appends
  // count from the next flush on.
  virtual uint64_t size() = 0;
  // Moves the live file's content to `dest` (replacing it) and starts the live file
  // empty; with `dest` equal to the own path (any letter case) it only truncates. 0,
  // or an error number when the move failed (the live file is then untouched).
  // Other processes still appending to the moved file land in `dest` until they
  // notice (reopen_if_moved), so none of their lines is lost.
  virtual int backup_to(const char* dest) = 0;
  // Opens the path again when the file under it is no longer the one written to
  // (another process rotated it away). True when it did.
  virtual bool reopen_if_moved() = 0;
  virtual FILE* handle() const = 0;
  virtual void set_lock(Log_Mutex* lock) = 0;
  virtual Log_Mutex* get_lock() const = 0;
  virtual void set_owner(const Log_Cfg* cfg) = 0;
  virtual const Log_Cfg* owner() const = 0;
};

// Log_IO on a stdio stream of a file opened for appending, so several processes may
// append to one file; the buffer holds whole lines and reaches the file in one write.
class Log_IO_FILE : public Log_IO {
 public:
  Log_IO_FILE() = default;
  ~Log_IO_FILE() override;
  Log_IO_FILE(const Log_IO_FILE&) = delete;
  Log_IO_FILE& operator=(const Log_IO_FILE&) = delete;

  int open(const char* path, Log_Mutex* lock, int kind, int unused) override;
  int close() override;
  size_t write(const void* bytes, size_t length) override;
  int write_w(const wchar_t* text) override;
  int puts(const char* text) override;
  int truncate() override;
  void flush() override;
  uint64_t size() override;
  int backup_to(const char* dest) override;
  bool reopen_if_moved() override;
  FILE* handle() const override { return stream_; }
  void set_lock(Log_Mutex* lock) override { lock_ = lock; }
  Log_Mutex* get_lock() const override { return lock_; }
  void set_owner(const Log_Cfg* cfg) override { owner_ = cfg; }
  const Log_Cfg* owner() const override { return owner_; }
  const std::string& path() const { return path_; }

 private:
  // Opens `path` for appending, buffered by a new `buffer`; null (errno set) on failure.
  static FILE* open_stream(const std::string& path, int extra_flags,
                           std::unique_ptr<char[]>& buffer);
  // Closes the current stream (flushing it) and writes through `stream` from now on.
  void replace_stream(FILE* stream, std::unique_ptr<char[]> buffer);

  FILE* stream_ = nullptr;
  std::string path_;
  Log_Mutex* lock_ = nullptr;
  const Log_Cfg* owner_ = nullptr;
  size_t pending_ = 0;     // bytes in the stream's buffer
  int64_t disk_size_ = -1;  // file size at the last flush; -1: read it again
  std::unique_ptr<char[]> buffer_;
};

// A distinct output type per token, so each process-wide logger has its own type.
template <class IO, class TOKEN>
class Log_Uni_Type : public IO {
 public:
  ~Log_Uni_Type() override = default;
};

// ---- path and file utilities ----
// Paths handled here are shorter than this.
constexpr size_t LOG_MAX_PATH = 512;

// Turns every "/" and "\" into `sep` and collapses runs into one; a leading pair of
// backslashes stays. Returns the new length.
size_t normalize_path_separators(std::string& path, char sep);
// Full file name of the module: LOG_MODULE_SELF the one holding the logging code,
// LOG_MODULE_EXE the executable, else the module containing that address.
std::string module_path(Log_Module module);
// module_path normalised to "/" and cut after the last "/" (the "/" is kept).
std::string module_dir(Log_Module module);
// Absolute: begins with "/" or two backslashes, or contains ":".
bool path_is_absolute(const std::string& path);
// A relative path put behind module_dir(module) (path_append with "/"); an absolute
// path unchanged; empty when the result would be too long.
std::string path_make_absolute(const std::string& path, Log_Module module);
// Appends `part` to `base` (both normalised); false when the result would be longer
// than LOG_MAX_PATH. An empty base takes the part; otherwise the part's leading
// separator is dropped (the base is expected to end in one).
bool path_append(std::string& base, const std::string& part, char sep);
// The normalised path cut after its last separator; empty when it has none.
std::string path_dirname(const std::string& path, char sep);
// The part after the last separator of the normalised path.
std::string path_basename(const std::string& path, char sep);
// Successive prefixes ending before each separator, and the whole path when it does
// not end in one; a leading drive or "\\" alone is never a prefix. -1 when empty.
int path_prefixes(const std::string& path, std::vector<std::string>& out);
// Creates the folders of `path`. 0 when all exist afterwards; -1 when `strict` and
// the folder already existed, or when !create_all and more than one is missing;
// otherwise the error number of the first creation that failed.
int make_path_dirs(const std::string& path, bool strict, bool create_all);
// Appends "folder/name" for each non-folder entry matching the shell `pattern`; with
// `recurse`, matching sub-folders are searched too. 0, or an error number when
// nothing matched or the folder cannot be read (ENOENT).
int list_files(const std::string& folder, const std::string& pattern,
               std::vector<std::string>& out, bool recurse);
// Modification time in local time ("%Y-%m-%d %H:%M:%S" when `format` is null);
// empty when the file cannot be examined or its time is 0.
std::string file_mtime_text(const std::string& path, const char* format = nullptr);
// The suite's version text for the suite's own files (no version resources here);
// empty when the path names no existing file.
std::string file_version_text(const char* path = nullptr);
