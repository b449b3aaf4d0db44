#pragma once
// A named, machine-wide mutex: an exclusive flock on
// ${XDG_RUNTIME_DIR:-/tmp}/<sanitised name>.lock, held for the life of the object.
// The kernel drops the lock when its holder dies, so a crashed instance never
// blocks the next start. A second NamedLock of the same name, in this process or
// another, sees "already exists", and which process holds it.
#include <sys/types.h>

#include <string>

namespace platform {

class NamedLock {
 public:
  explicit NamedLock(const std::string& name);
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  bool held() const { return fd_ >= 0; }
  bool already_exists() const { return already_exists_; }
  // The process that held the lock when this one found it taken (from the kernel's
  // table of file locks); 0 when held, free, or the holder was not found.
  pid_t holder() const { return holder_; }

  static std::string lock_path(const std::string& name);

 private:
  int fd_ = -1;
  bool already_exists_ = false;
  pid_t holder_ = 0;
};

// The one line, on standard error, of a program that ends because a copy of it
// already runs: "PROGRAM: already runs (pid N); this start ends" (without the pid
// when the holder is unknown). Whoever started the program reads it from there
// (suite-run); the exit status stays that of a start with nothing to do.
void say_already_running(const std::string& program, const NamedLock& lock);

}  // namespace platform
