#pragma once
// Stress-test support: kbus_stress_host processes (real client-library hosts) whose
// output lines are collected by a reader thread.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kbus_stress {

class HostProcess {
 public:
  // Writes the host's client configuration into `folder` and starts it.
  HostProcess(const std::string& folder, const std::string& clientId, int publishCount, int intervalMs);
  ~HostProcess();  // closes its stdin, then kills it if it has not ended
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Lets a publishing host start.
  void go();
  const std::string& clientId() const { return id_; }
  // Number of output lines equal to `line` / starting with `prefix`.
  int count(const std::string& line);
  std::vector<std::string> linesWithPrefix(const std::string& prefix);
  // Waits until count(line) >= n; false on time-out.
  bool waitFor(const std::string& line, int n, int timeoutMs);
  // CPU time (user + system) the process used so far, in milliseconds.
  long cpuMs() const;

 private:
  std::string id_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<std::string> lines_;
};

// Broker RSS in KiB.
long rssKiB(pid_t pid);

}  // namespace kbus_stress
