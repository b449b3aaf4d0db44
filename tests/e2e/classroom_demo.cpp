// classroom-demo: plays the scripted classroom on an X desktop of its own (Xvfb
// 1920x1080 with openbox and xcompmgr), so it needs no display. One line per step
// with its result; the screenshots, logs and bus record stay in the output folder.
//
//   classroom-demo [--help] [--dpi N] OUTPUT_FOLDER
//
// --dpi gives the desktop's screen that resolution (96 unless given): the programs
// scale themselves to it, and the steps check them against the scale rules.
//
// Exit status 0 when every step passed, 1 when one failed, 2 when the desktop did
// not come up or the command line is wrong. SIGINT or SIGTERM (SIGHUP too) ends
// every program of the run and removes its private home; the status is then 128
// and the signal's number.
//
// The classroom plays in a child process in a session of its own, so that Ctrl-C on
// the terminal reaches this process only (also with the output through `| tee`, whose
// end on the same Ctrl-C changes nothing here), with a temporary folder (TMPDIR,
// where the private home goes) of the run's own. This process only waits: it is
// the subreaper of everything the run starts, so on a signal it finds each program
// of the run among its children, whichever session or process group the program
// went to (the focus tool and the writing board the toolbar started too), ends them
// in a logout's order (the whiteboard as the home application ends it, then the
// programs, then the broker and the X desktop), and removes that folder.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/classroom.h"

namespace {

const char kUsage[] =
    "usage: classroom-demo [--help] [--dpi N] OUTPUT_FOLDER\n"
    "Plays the scripted classroom on an X desktop of its own (no display needed): one\n"
    "line per step with its result; screenshots, logs and the bus record go to\n"
    "OUTPUT_FOLDER. --dpi N gives the desktop's screen N dots per inch (72 to 384,\n"
    "96 unless given); the programs scale themselves to it. Exit status 0 when every step passed, 1 when one failed, 2 when the\n"
    "desktop did not come up or the command line is wrong. SIGINT or SIGTERM ends the\n"
    "run's programs and removes its private home (status 128 + the signal's number).\n";

int play(const std::string& out, int dpi) {
  testsupport::XSession x;
  if (const std::string e = e2e::startDesktop(x, dpi); !e.empty()) {
    std::cerr << "the X desktop did not come up: " << e << "\n";
    return 2;
  }
  std::cout << "output folder: " << out << std::endl;
  e2e::ClassroomOptions options;
  options.dpi = dpi;
  const bool passed = e2e::runClassroom(out, [](const e2e::StepReport& r) {
    const std::string shot = r.screenshot.substr(r.screenshot.rfind('/') + 1);
    const std::string& said = r.error.empty() ? r.detail : r.error;
    std::printf("%02d %-9s %-6s %4.1f s  %s%s%s\n", r.number, r.name.c_str(), r.error.empty() ? "ok" : "FAILED",
                r.seconds, shot.c_str(), said.empty() ? "" : "  ", said.c_str());
    std::fflush(stdout);
  }, options);
  std::cout << (passed ? "every step passed" : "a step failed") << std::endl;
  return passed ? 0 : 1;
}

// The processes whose parent is this one.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  const std::string self = std::to_string(getpid());
  while (const dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    char state = 0;
    char ppid[32] = {0};
    if (std::sscanf(stat.c_str() + end + 1, " %c %31s", &state, ppid) == 2 && self == ppid)
      found.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
  }
  closedir(proc);
  return found;
}

// Reaps every child that ended; true with its status once `run` is among them.
bool reapAll(pid_t run = 0, int* runStatus = nullptr) {
  bool runEnded = false;
  int s = 0;
  for (pid_t pid; (pid = waitpid(-1, &s, WNOHANG)) > 0;)
    if (pid == run) {
      runEnded = true;
      *runStatus = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
  return runEnded;
}

// The name of process `pid` ("" once it is gone).
std::string nameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Ends the processes of the run that `which` picks by name, each this process's child
// by now (or one when its parent ends: what the toolbar started comes once the toolbar
// has gone). SIGTERM first, so the X server takes its lock files along and the
// programs end as they do at a logout; what is still there after 5 s gets SIGKILL.
void endChildren(const std::function<bool(const std::string&)>& which) {
  using Clock = std::chrono::steady_clock;
  const auto killAt = Clock::now() + std::chrono::seconds(5);
  const auto giveUpAt = killAt + std::chrono::seconds(5);
  for (;;) {
    reapAll();
    std::vector<pid_t> left;
    for (pid_t pid : children())
      if (which(nameOf(pid))) left.push_back(pid);
    if (left.empty() || Clock::now() > giveUpAt) return;
    const int sig = Clock::now() < killAt ? SIGTERM : SIGKILL;
    for (pid_t pid : left) kill(pid, sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Ends every process left of the run, as a person's logout would: the home
// application's stand-in says the user left, and the whiteboard quits (at most 5 s);
// then the programs, what the toolbar started among them, while the X desktop and
// the broker are still there; then those.
void endTheRun() {
  const auto named = [](const std::string& name) {
    for (pid_t pid : children())
      if (nameOf(pid) == name) return pid;
    return pid_t(0);
  };
  if (const pid_t standin = named("home-standin"); standin && named("folioboard") && kill(standin, SIGUSR1) == 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (named("folioboard") && std::chrono::steady_clock::now() < until) {
      reapAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  endChildren([](const std::string& name) {
    return name != "Xvfb" && name != "openbox" && name != "xcompmgr" && name != "kbusd";
  });
  endChildren([](const std::string&) { return true; });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  int dpi = 96;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    }
    if (!optionsEnded && arg == "--dpi") {
      const std::string value = i + 1 < argc ? argv[++i] : "";
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || n < 72 || n > 384) {
        std::cerr << "classroom-demo: --dpi takes a whole number from 72 to 384, not \"" << value << "\"\n";
        return 2;
      }
      dpi = static_cast<int>(n);
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "classroom-demo: unknown option " << arg << " (--help shows the usage)\n";
      return 2;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 1) {
    std::cerr << kUsage;
    return 2;
  }

  // The signals wait for this thread from here on, also while the child starts.
  sigset_t waited, before;
  sigemptyset(&waited);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&waited, sig);
  sigprocmask(SIG_BLOCK, &waited, &before);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const char* tmp = std::getenv("TMPDIR");
  std::string runFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/classroom-demo.XXXXXX";
  if (!mkdtemp(runFolder.data())) {
    std::cerr << "classroom-demo: cannot make a folder in " << (tmp && *tmp ? tmp : "/tmp") << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  std::cout.flush();
  const pid_t run = fork();
  if (run < 0) {
    std::cerr << "classroom-demo: fork: " << std::strerror(errno) << "\n";
    std::filesystem::remove_all(runFolder);
    return 2;
  }
  if (run == 0) {
    setsid();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    ::setenv("TMPDIR", runFolder.c_str(), 1);
    std::exit(play(operands[0], dpi));
  }

  signal(SIGPIPE, SIG_IGN);
  // Children that end are reaped as they go (a program of the run whose parent went
  // before it is this process's child too), until the run ends or a signal comes.
  int status = 2, ended = 0;
  for (;;) {
    int sig = 0;
    if (sigwait(&waited, &sig) != 0) continue;
    if (sig == SIGCHLD) {
      if (reapAll(run, &status)) break;
      continue;
    }
    ended = sig;
    // Once it has gone, what it started is this process's.
    kill(run, SIGKILL);
    while (waitpid(run, nullptr, 0) < 0 && errno == EINTR) {
    }
    break;
  }
  endTheRun();
  std::error_code ec;
  std::filesystem::remove_all(runFolder, ec);
  if (ended) {
    std::cerr << "classroom-demo: ended by " << strsignal(ended)
              << "; the run's programs are ended and its private home is removed\n";
    return 128 + ended;
  }
  return status;
}
