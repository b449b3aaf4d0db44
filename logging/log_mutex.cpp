#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "logging/log_io.h"
#include "platform/named_lock.h"

namespace {

// Lines hold the lock for well under a microsecond: a waiter first spins a little
// instead of going to sleep at once, whose wake-up costs tens of microseconds.
void lock_spinning_first(std::mutex& mutex) {
  for (int i = 0; i < 200; ++i) {
    if (mutex.try_lock()) return;
    __builtin_ia32_pause();
  }
  mutex.lock();
}

}  // namespace

// ---- Log_Thread_Mutex ----

Log_Thread_Mutex::~Log_Thread_Mutex() { close(); }

int Log_Thread_Mutex::open(const char*) {
  close();
  mutex_ = new (std::nothrow) std::mutex;
  return mutex_ ? 0 : -1;
}

int Log_Thread_Mutex::close() {
  delete mutex_;
  mutex_ = nullptr;
  return 0;
}

int Log_Thread_Mutex::lock(int) {
  if (!mutex_) return -1;
  lock_spinning_first(*mutex_);
  return 0;
}

int Log_Thread_Mutex::unlock() {
  if (!mutex_) return -1;
  mutex_->unlock();
  return 0;
}

// ---- Log_Win32_Process_Mutex ----

Log_Win32_Process_Mutex::Log_Win32_Process_Mutex(const char* name, bool open_now) {
  if (name) {
    std::strncpy(name_, name, sizeof name_ - 1);
  }
  if (open_now) open(nullptr);
}

Log_Win32_Process_Mutex::~Log_Win32_Process_Mutex() { close(); }

int Log_Win32_Process_Mutex::open(const char* name) {
  close();
  if (name) {
    std::memset(name_, 0, sizeof name_);
    std::strncpy(name_, name, sizeof name_ - 1);
  }
  if (!name_[0]) return 0;  // unnamed: this process only
  fd_ = ::open(platform::NamedLock::lock_path(name_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd_ < 0 ? errno : 0;
}

int Log_Win32_Process_Mutex::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return 0;
}

int Log_Win32_Process_Mutex::lock(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  if (timeout_ms < 0) {
    in_process_.lock();
  } else {
    while (!in_process_.try_lock()) {
      if (Clock::now() >= deadline) return ETIMEDOUT;
      usleep(500);
    }
  }
  if (fd_ >= 0) {
    for (;;) {
      if (flock(fd_, timeout_ms < 0 ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) break;
      const int err = errno;
      if (err == EINTR) continue;
      if (err == EWOULDBLOCK && Clock::now() < deadline) {
        usleep(500);
        continue;
      }
      in_process_.unlock();
      return err == EWOULDBLOCK ? ETIMEDOUT : err;
    }
  }
  owner_ = std::this_thread::get_id();
  return 0;
}

int Log_Win32_Process_Mutex::unlock() {
  if (owner_ != std::this_thread::get_id()) return EPERM;
  owner_ = std::thread::id();
  if (fd_ >= 0) flock(fd_, LOCK_UN);
  in_process_.unlock();
  return 0;
}

int Log_Win32_Process_Mutex::lock_local() {
  lock_spinning_first(in_process_);
  owner_ = std::this_thread::get_id();
  return 0;
}

int Log_Win32_Process_Mutex::unlock_local() {
  if (owner_ != std::this_thread::get_id()) return EPERM;
  owner_ = std::thread::id();
  in_process_.unlock();
  return 0;
}

int Log_Win32_Process_Mutex::lock_machine() {
  if (owner_ != std::this_thread::get_id()) return EPERM;
  if (fd_ < 0) return 0;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int Log_Win32_Process_Mutex::unlock_machine() {
  if (owner_ != std::this_thread::get_id()) return EPERM;
  if (fd_ >= 0) flock(fd_, LOCK_UN);
  return 0;
}
