#include "kbus/stress/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport/broker_process.h"
#include "testsupport/suite_layout.h"

namespace kbus_stress {

HostProcess::HostProcess(const std::string& folder, const std::string& clientId, int publishCount,
                         int intervalMs)
    : id_(clientId) {
  using namespace kbusd_test;
  const std::string config = folder + "/" + clientId + ".xml";
  std::ofstream(config) << "<sdk><name>kbus</name><version>1.0</version></sdk>\n"
                        << "<port><ini>" << kIniFolder << "</ini></port>\n"
                        << "<connector><serverAddr>127.0.0.1</serverAddr><serverPort>0</serverPort></connector>\n"
                        << "<login><username>" << kUser << "</username><password>" << kPassword
                        << "</password><clientId>" << clientId << "</clientId></login>\n"
                        << "<registry><path1>" << kRegistryPath1 << "</path1><path2>" << kRegistryPath2
                        << "</path2></registry>\n"
                        << "<keep_alive><value>5</value></keep_alive>\n"
                        << "<log><print>2</print><report>0</report></log>\n";
  // The host from a copy in the test's folder: its log goes there, not beside the build's.
  const std::string host = folder + "/kbus_stress_host";
  if (!std::filesystem::exists(host)) testsupport::copyProgram(KBUS_STRESS_HOST, folder);
  int in[2], out[2];
  // Close-on-exec: later hosts must not inherit this host's pipe ends.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    const std::string count = std::to_string(publishCount), interval = std::to_string(intervalMs);
    ::execl(host.c_str(), host.c_str(), config.c_str(), count.c_str(), interval.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  reader_ = std::thread([this] {
    std::string pending;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(stdout_, buf, sizeof buf)) > 0) {
      pending.append(buf, static_cast<size_t>(n));
      size_t eol;
      std::lock_guard<std::mutex> lock(mutex_);
      while ((eol = pending.find('\n')) != std::string::npos) {
        lines_.push_back(pending.substr(0, eol));
        pending.erase(0, eol + 1);
      }
      cond_.notify_all();
    }
  });
}

HostProcess::~HostProcess() {
  if (stdin_ >= 0) ::close(stdin_);
  if (pid_ > 0) {
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  if (reader_.joinable()) reader_.join();
  if (stdout_ >= 0) ::close(stdout_);
}

void HostProcess::go() {
  if (stdin_ >= 0) (void)!::write(stdin_, "go\n", 3);
}

int HostProcess::count(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += l == line;
  return n;
}

std::vector<std::string> HostProcess::linesWithPrefix(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

bool HostProcess::waitFor(const std::string& line, int n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    int c = 0;
    for (const auto& l : lines_) c += l == line;
    return c >= n;
  });
}

long HostProcess::cpuMs() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return (utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK);
}

long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace kbus_stress
