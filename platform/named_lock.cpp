#include "platform/named_lock.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// The process holding an exclusive flock on the file open as `fd`, from
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the device's
// major and minor in hex); 0 when none is listed.
pid_t flock_holder(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, file;
    long pid = 0;
    // A lock waited for is listed as "1: -> FLOCK ...": the holder's line has no arrow.
    if (fields >> number >> kind >> advisory >> mode >> pid >> file && kind == "FLOCK" && mode == "WRITE" &&
        file == id && pid > 0)
      return static_cast<pid_t>(pid);
  }
  return 0;
}

}  // namespace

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
  if (already_exists_) holder_ = flock_holder(fd);
  close(fd);
}

NamedLock::~NamedLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

void say_already_running(const std::string& program, const NamedLock& lock) {
  if (lock.holder() > 0)
    std::fprintf(stderr, "%s: already runs (pid %d); this start ends\n", program.c_str(), static_cast<int>(lock.holder()));
  else
    std::fprintf(stderr, "%s: already runs; this start ends\n", program.c_str());
  std::fflush(stderr);
}

}  // namespace platform
