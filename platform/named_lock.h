#pragma once
// A named, machine-wide mutex: an exclusive flock on
// ${XDG_RUNTIME_DIR:-/tmp}/<sanitised name>.lock, held for the life of the object.
// The kernel drops the lock when its holder dies, so a crashed instance never
// blocks the next start. A second NamedLock of the same name, in this process or
// another, sees "already exists".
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

  static std::string lock_path(const std::string& name);

 private:
  int fd_ = -1;
  bool already_exists_ = false;
};

}  // namespace platform
