#include "platform/process/process.h"

#include <atomic>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/thread.h"

extern char** environ;

namespace platform {

namespace {

std::atomic<Launcher*> g_launcher{nullptr};

}  // namespace

int spawn_process(const LaunchRequest& request, int* error) {
  if (error) *error = 0;
  if (request.program.empty()) {
    if (error) *error = ENOENT;
    return -1;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the standard descriptors reach the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!request.working_dir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, request.working_dir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and its own process group, so
  // that a terminal's Ctrl+C aimed at the caller does not reach it.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const bool search_path = request.program.find('/') == std::string::npos;
  const int rc = search_path
      ? posix_spawnp(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ)
      : posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = rc;
    return -1;
  }
  return pid;
}

bool SpawnLauncher::start(const LaunchRequest& request) {
  const int pid = spawn_process(request);
  if (pid < 0) return false;
  // The caller does not wait; a detached waiter keeps the child from lingering
  // as a zombie once it ends.
  platform::start_thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool RecordingLauncher::start(const LaunchRequest& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(request);
  return succeed_;
}

void RecordingLauncher::set_succeed(bool succeed) {
  std::lock_guard<std::mutex> lock(mutex_);
  succeed_ = succeed;
}

std::vector<LaunchRequest> RecordingLauncher::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void RecordingLauncher::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

Launcher& process_launcher() {
  static SpawnLauncher spawn;
  Launcher* installed = g_launcher.load();
  return installed ? *installed : spawn;
}

void set_process_launcher(Launcher* launcher) { g_launcher.store(launcher); }

}  // namespace platform
