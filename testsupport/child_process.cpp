#include "testsupport/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testsupport {
namespace {
// Taken when the program starts, before anything could change it.
const std::string startDir = std::filesystem::current_path().string();
}  // namespace

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& outFile, const std::string& workDir) {
  kill();
  out_ = outFile;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = outFile.empty() ? "/dev/null" : outFile;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  pid_ = rc == 0 ? pid : -1;
  return pid_ > 0;
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool ChildProcess::signal(int sig) { return pid_ > 0 && ::kill(pid_, sig) == 0; }

int ChildProcess::waitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  int status = 0;
  const bool ended = waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs);
  if (!ended) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string ChildProcess::output() const { return readFile(out_); }

const std::string& outputDir() { return startDir; }

std::vector<std::string> processesWith(const std::string& prefix) {
  std::vector<std::string> found;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    std::ifstream in(entry.path() / "environ");
    for (std::string var; std::getline(in, var, '\0');)
      if (var.rfind(prefix, 0) == 0) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found.push_back(pid + " " + name);
        break;
      }
  }
  return found;
}

pid_t pidOf(const std::vector<std::string>& processes, const std::string& name) {
  for (const auto& p : processes)
    if (p.substr(p.find(' ') + 1) == name) return static_cast<pid_t>(std::atoi(p.c_str()));
  return 0;
}

std::string listed(const std::vector<std::string>& processes) {
  std::string text;
  for (const auto& p : processes) text += "\n  " + p;
  return text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

BusObserver::BusObserver(const std::string& cliPath, const std::string& config, const std::string& user,
                         const std::string& password, const std::string& clientId,
                         const std::vector<std::string>& topics, const std::string& outFile, bool persistent)
    : topics_(topics.size()) {
  std::vector<std::string> args{"--config", config,   "--addr",     "127.0.0.1", "--port", "0",
                                "--user",   user,     "--password", password,    "--id",   clientId,
                                "subscribe"};
  args.insert(args.end(), topics.begin(), topics.end());
  if (persistent) args.push_back("--persistent");
  cli_.start(cliPath, args, outFile);
}

bool BusObserver::ready(int timeoutMs) {
  return waitUntil(
      [&] {
        size_t subscribed = 0;
        std::istringstream in(cli_.output());
        for (std::string line; std::getline(in, line);) subscribed += line.rfind("subscribed ", 0) == 0;
        return subscribed >= topics_;
      },
      timeoutMs);
}

std::vector<std::string> BusObserver::lines() const {
  std::vector<std::string> lines;
  std::istringstream in(cli_.output());
  for (std::string line; std::getline(in, line);)
    if (line.find('\t') != std::string::npos) lines.push_back(line);
  return lines;
}

bool BusObserver::waitFor(const std::vector<std::string>& parts, int timeoutMs) const {
  return waitUntil(
      [&] {
        for (const auto& line : lines()) {
          bool all = true;
          for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
          if (all) return true;
        }
        return false;
      },
      timeoutMs);
}

}  // namespace testsupport
