#include "platform/named_lock.h"

#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

std::string NamedLock::lock_path(const std::string& name) {
  std::string safe;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    safe += ok ? c : '_';
  }
  if (safe.empty() || safe[0] == '.') safe.insert(0, "_");
  return runtime_dir() + "/" + safe + ".lock";
}

NamedLock::NamedLock(const std::string& name) {
  // Each object opens its own descriptor: flock locks belong to the open file
  // description, so two objects in one process exclude each other too.
  const int fd = open(lock_path(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return;
  }
  already_exists_ = (errno == EWOULDBLOCK);
  close(fd);
}

NamedLock::~NamedLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace platform
