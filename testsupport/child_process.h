#pragma once
// Programs started by process tests: a child with its output in a file, signalled
// and waited for with a bound; killed when the object goes. BusObserver is a
// kbus-cli subscriber recording every frame of its topics ("topic<TAB>type<TAB>data"
// lines).
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts `program` (no shell) in `workDir` (empty: this process's folder) with
  // stdout and stderr appended to `outFile` (empty: /dev/null). False when it could
  // not be started.
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::string& outFile = "", const std::string& workDir = "");
  pid_t pid() const { return pid_; }
  bool running();
  bool signal(int sig);
  // The exit status (128 + signal number when a signal ended it), -1 when it did
  // not end within timeoutMs (it is then still running).
  int waitExit(int timeoutMs = 10000);
  // SIGKILL and reap; nothing when it is not running.
  void kill();
  const std::string& outFile() const { return out_; }
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::string out_;
};

class BusObserver {
 public:
  // kbus-cli at `cliPath` with the client configuration `config`, logging in with
  // the given account as `clientId`. The first subscriber of a topic decides whether
  // the broker keeps its last frames: an observer of a topic the programs subscribe
  // as persistent subscribes so too (`persistent`).
  BusObserver(const std::string& cliPath, const std::string& config, const std::string& user,
              const std::string& password, const std::string& clientId, const std::vector<std::string>& topics,
              const std::string& outFile, bool persistent = false);
  // Waits until every topic is subscribed (at most timeoutMs).
  bool ready(int timeoutMs = 10000);
  std::vector<std::string> lines() const;
  // Waits until a received line contains every one of `parts`.
  bool waitFor(const std::vector<std::string>& parts, int timeoutMs = 10000) const;
  ChildProcess& process() { return cli_; }

 private:
  ChildProcess cli_;
  size_t topics_;
};

// The processes (as "pid name") whose environment has a variable starting with
// `prefix` ("NAME=value"), this one aside: every program a run starts inherits it,
// whichever session or parent it ends up with.
std::vector<std::string> processesWith(const std::string& prefix);
// The pid of a process named `name` in such a list; 0 when none is.
pid_t pidOf(const std::vector<std::string>& processes, const std::string& name);
// Such a list for a message, one process a line.
std::string listed(const std::vector<std::string>& processes);

// Reads a whole file ("" when missing).
std::string readFile(const std::string& path);
// Where a test keeps what a person may look at afterwards (screenshots, its programs'
// output): the working directory the test started in, which cmake/gtest_run.sh makes
// an output folder of the case's own, build/test-output/<program>/<case>/.
const std::string& outputDir();
// Polls `done` every 20 ms until it is true or timeoutMs passed; its last result.
template <typename F>
bool waitUntil(F done, int timeoutMs = 10000);

}  // namespace testsupport

#include <chrono>
#include <thread>

template <typename F>
bool testsupport::waitUntil(F done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
