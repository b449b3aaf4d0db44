// threads-probe --config FILE: the workers of the suite whose threads the programs run,
// started as the programs start them, in one process with the programs' crash handler:
// the logger (CLog's writer), the HTTP tool (the web-API client's worker) and the bus
// client, logged in with the client configuration FILE. For each it prints the
// threads it started, "<worker>: <tid> ...", then "ready", and runs until SIGTERM.
// The crash handler answers the signal-stack report signal on every thread.
#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>

#include "kbus/client/kbus_client.h"
#include "logging/clog.h"
#include "services/crash_dump.h"
#include "services/http_request_tool.h"

namespace {

std::set<long> threads() {
  std::set<long> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.insert(std::strtol(e->d_name, nullptr, 10));
    closedir(d);
  }
  return ids;
}

// Prints the threads that are new since `before`, and takes them into it.
void report(const char* worker, std::set<long>& before) {
  std::cout << worker << ":";
  for (long id : threads())
    if (before.insert(id).second) std::cout << " " << id;
  std::cout << std::endl;
}

class Login : public KBUS::kbus_callback {
 public:
  void onConnect(std::string&) override { set(1); }
  void onConnectFailure(std::string&, int, std::string&) override { set(-1); }
  int onRead(const KBUS::kbus_requestMsg&) override { return 0; }
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait_for(lock, std::chrono::seconds(20), [&] { return state_ != 0; });
    return state_ == 1;
  }

 private:
  void set(int state) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = state;
    cond_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cond_;
  int state_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--config") {
    std::cerr << "usage: threads-probe --config FILE" << std::endl;
    return 2;
  }
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &term, nullptr);
  install_crash_handler_named(true, "threads-probe");

  std::set<long> seen = threads();
  CLog logger("./log/probe");
  report("logger", seen);
  CHttpRequestTool http{ApiConfig()};
  report("http tool", seen);
  Login login;
  KBUS::kbus_client client(argv[2], &login);
  if (client.init() != 0) return 1;
  const KBUS::kbus_configModel model = client.getConfigModel();
  if (client.login(model.getServerAddr(), model.getServerPort(), model.getLoginName(),
                   model.getLoginPassword(), "probe") != 0 ||
      !login.wait()) {
    std::cerr << "threads-probe: no login" << std::endl;
    return 1;
  }
  report("bus client", seen);
  std::cout << "ready" << std::endl;

  int sig = 0;
  sigwait(&term, &sig);
  client.fini();
  return 0;
}
