#include "platform/process/supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

const char kRunVariable[] = "SUPERVISED_RUN";
constexpr auto kTermGrace = std::chrono::seconds(5);
constexpr auto kKillGrace = std::chrono::seconds(2);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// What /proc/PID/stat says of a process; pid 0 once it has gone.
struct Stat {
  pid_t pid = 0;
  char state = 0;
  pid_t ppid = 0;
  pid_t sid = 0;
  unsigned long long start_time = 0;
  std::string name;
};

Stat read_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(in, text);
  // "pid (name) state ppid pgrp session ... starttime(22nd)": the name may hold
  // anything, so the fields are read after its last ')'.
  const size_t open = text.find('(');
  const size_t close = text.rfind(')');
  Stat s;
  if (open == std::string::npos || close == std::string::npos || close < open) return s;
  std::istringstream rest(text.substr(close + 1));
  long pgrp = 0;
  std::string skip;
  if (!(rest >> s.state >> s.ppid >> pgrp >> s.sid)) return s;
  for (int field = 7; field < 22 && rest >> skip; ++field) {
  }
  if (!(rest >> s.start_time)) return s;
  s.name = text.substr(open + 1, close - open - 1);
  s.pid = pid;
  return s;
}

std::vector<Stat> all_processes() {
  std::vector<Stat> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    const Stat s = read_stat(static_cast<pid_t>(std::atoi(e->d_name)));
    if (s.pid) found.push_back(s);
  }
  closedir(proc);
  return found;
}

// True while the process that started at `start_time` as `pid` has not ended.
bool alive(pid_t pid, unsigned long long start_time) {
  const Stat s = read_stat(pid);
  return s.pid && s.start_time == start_time && s.state != 'Z' && s.state != 'X';
}

void write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The keeper's part once the supervisor died without ending the run: SIGTERM to every
// process carrying the run's id, SIGKILL to what is left 3 s later.
[[noreturn]] void sweep(const std::string& variable) {
  const std::vector<pid_t> self{::getpid()};
  const auto killAt = Clock::now() + std::chrono::seconds(3);
  const auto giveUpAt = killAt + std::chrono::seconds(1);
  std::set<pid_t> termed;
  for (;;) {
    const std::vector<pid_t> left = processes_with_environment(variable, self);
    if (left.empty() || Clock::now() > giveUpAt) ::_exit(0);
    for (pid_t pid : left) {
      if (Clock::now() >= killAt) {
        ::kill(pid, SIGKILL);
      } else if (termed.insert(pid).second) {
        ::kill(pid, SIGTERM);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

struct Supervisor::Process {
  Stat stat;
  bool is_program = false;  // started here
  std::string owner;        // the program that started it; "" when none is known
};

std::vector<pid_t> processes_with_environment(const std::string& variable, const std::vector<pid_t>& except) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = readdir(proc)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    bool skip = false;
    for (pid_t x : except) skip = skip || x == pid;
    if (skip) continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/environ");
    for (std::string entry; std::getline(in, entry, '\0');)
      if (entry == variable) {
        found.push_back(pid);
        break;
      }
  }
  closedir(proc);
  return found;
}

Supervisor::Supervisor() {
  sigset_t events;
  sigemptyset(&events);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&events, sig);
  ::sigprocmask(SIG_BLOCK, &events, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  signal_fd_ = ::signalfd(-1, &events, SFD_CLOEXEC);
  if (signal_fd_ < 0) {
    error_ = std::string("signalfd: ") + std::strerror(errno);
    return;
  }
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    error_ = std::string("cannot become the subreaper of the run: ") + std::strerror(errno);
    return;
  }
  run_id_ = std::to_string(::getpid()) + "-" + std::to_string(read_stat(::getpid()).start_time);
  ::setenv(kRunVariable, run_id_.c_str(), 1);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  keeper_ = ::fork();
  if (keeper_ == 0) {
    // Outside the terminal's foreground group, deaf to its Ctrl-C and hang-up: it
    // outlives the supervisor only to end what the supervisor could not.
    ::close(fds[1]);
    ::close(signal_fd_);
    ::setpgid(0, 0);
    // Holding none of the run's output: a `| tee` ends with the supervisor.
    if (const int null = ::open("/dev/null", O_RDWR); null >= 0)
      for (int fd : {0, 1, 2}) ::dup2(null, fd);
    ::prctl(PR_SET_NAME, "run-keeper");
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    char word = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &word, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) ::_exit(0);  // the run ended as it should
    sweep(std::string(kRunVariable) + "=" + run_id_);
  }
  ::close(fds[0]);
  if (keeper_ < 0) {
    ::close(fds[1]);
    error_ = std::string("fork: ") + std::strerror(errno);
    return;
  }
  keeper_fd_ = fds[1];
}

Supervisor::~Supervisor() {
  if (keeper_fd_ >= 0) {
    write_all(keeper_fd_, "d");
    ::close(keeper_fd_);
  }
  if (keeper_ > 0) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (::waitpid(keeper_, nullptr, WNOHANG) == 0) {
      if (Clock::now() > until) {
        ::kill(keeper_, SIGKILL);
        ::waitpid(keeper_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (signal_fd_ >= 0) ::close(signal_fd_);
}

pid_t Supervisor::spawn(const std::string& name, const std::function<void()>& in_child) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Ends with the supervisor; the check covers a supervisor that died before.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(128 + SIGTERM);
    ::setsid();
    ::close(signal_fd_);
    if (keeper_fd_ >= 0) ::close(keeper_fd_);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    in_child();
    ::_exit(127);
  }
  programs_.push_back({name, pid, read_stat(pid).start_time, -1});
  return pid;
}

pid_t Supervisor::start(const std::string& name, const std::vector<std::string>& argv, const std::string& output) {
  if (argv.empty()) {
    errno = EINVAL;
    return -1;
  }
  // Made before the fork: the child only calls what is safe there.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    const int e = errno;
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    errno = e;
    return -1;
  }
  const std::string failed = name + ": cannot start " + argv[0] + ": ";
  const pid_t pid = spawn(name, [&] {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(args[0], args.data());
    const char* why = std::strerror(errno);
    write_all(2, failed + why + "\n");
  });
  const int e = errno;
  ::close(out);
  ::close(in);
  errno = e;
  return pid;
}

pid_t Supervisor::start(const std::string& name, const std::function<int()>& body) {
  return spawn(name, [&] { std::exit(body()); });
}

void Supervisor::reap() {
  int status = 0;
  for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
    if (pid == keeper_) {
      keeper_ = -1;
      continue;
    }
    for (Program& p : programs_)
      if (p.pid == pid && p.status < 0) {
        p.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!ending_) {
          Event e;
          e.kind = Event::Ended;
          e.name = p.name;
          e.status = p.status;
          events_.push_back(e);
        }
      }
  }
}

Supervisor::Event Supervisor::next(int timeout_ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (!events_.empty()) {
      Event e = events_.front();
      events_.pop_front();
      return e;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return Event();
      wait = static_cast<int>(left);
    }
    pollfd p{signal_fd_, POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) continue;
    signalfd_siginfo info{};
    while (::read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGCHLD) {
        reap();
      } else {
        Event e;
        e.kind = Event::Signal;
        e.signal = static_cast<int>(info.ssi_signo);
        events_.push_back(e);
      }
      if (::poll(&p, 1, 0) <= 0) break;
    }
  }
}

const Supervisor::Program* Supervisor::program(const std::string& name) const {
  for (const Program& p : programs_)
    if (p.name == name) return &p;
  return nullptr;
}

Supervisor::Program* Supervisor::program(const std::string& name) {
  for (Program& p : programs_)
    if (p.name == name) return &p;
  return nullptr;
}

bool Supervisor::runs(const std::string& name) const {
  const Program* p = program(name);
  return p && p->status < 0;
}

void Supervisor::signal(const std::string& name, int sig) {
  if (runs(name)) ::kill(program(name)->pid, sig);
}

std::string Supervisor::describe_status(int status) {
  std::string text = "status " + std::to_string(status);
  if (status > 128 && status <= 128 + 64)
    if (const char* abbrev = sigabbrev_np(status - 128)) text += std::string(" (SIG") + abbrev + ")";
  return text;
}

// The program that started `p`: the nearest one above it, else the one whose session
// it is in (what a program started stays in its session once the program has gone).
std::string Supervisor::owner_of(const Process& p, const std::vector<Process>& all) const {
  std::map<pid_t, const Process*> byPid;
  for (const Process& q : all) byPid[q.stat.pid] = &q;
  for (pid_t up = p.stat.ppid; byPid.count(up);) {
    const Process& q = *byPid[up];
    if (q.is_program) return q.owner;  // a program's own name
    up = q.stat.ppid;
  }
  for (const Program& program : programs_)
    if (program.pid == p.stat.sid) return program.name;
  return "";
}

// Every process below this one (the keeper aside): the programs and what they started.
std::vector<Supervisor::Process> Supervisor::run_processes() const {
  const std::vector<Stat> stats = all_processes();
  std::map<pid_t, pid_t> parent;
  for (const Stat& s : stats) parent[s.pid] = s.ppid;
  const pid_t self = ::getpid();
  std::vector<Process> run;
  for (const Stat& s : stats) {
    if (s.pid == keeper_ || s.state == 'Z' || s.state == 'X') continue;
    pid_t up = s.ppid;
    for (int depth = 0; up != self && up > 1 && depth < 64; ++depth) up = parent.count(up) ? parent[up] : 0;
    if (up != self) continue;
    Process p;
    p.stat = s;
    for (const Program& program : programs_)
      if (program.pid == s.pid && program.start_time == s.start_time && program.status < 0) {
        p.is_program = true;
        p.owner = program.name;
      }
    run.push_back(p);
  }
  for (Process& p : run)
    if (!p.is_program) p.owner = owner_of(p, run);
  return run;
}

// Ends `group`: SIGTERM (for one `asked` to end already, 5 s after it was asked), and
// SIGKILL 5 s after SIGTERM; each is said as it ends.
void Supervisor::end_group(std::vector<Process> group, bool asked,
                           const std::function<void(const std::string&)>& say) {
  struct Entry {
    Process p;
    Clock::time_point termed{}, killed{};
    bool done = false;
  };
  std::vector<Entry> entries;
  for (Process& p : group) entries.push_back({p});
  const auto start = Clock::now();
  for (;;) {
    reap();
    bool all = true;
    for (Entry& e : entries) {
      if (e.done) continue;
      const std::string& name = e.p.stat.name;
      if (e.p.is_program) {
        Program* program = this->program(e.p.owner);
        if (program->status >= 0) {
          say(program->name + " ended with " + describe_status(program->status) +
              (e.p.stat.pid == 0 ? " before the run's end" : ""));
          e.done = true;
        }
      } else if (!alive(e.p.stat.pid, e.p.stat.start_time)) {
        const std::string how = e.killed != Clock::time_point() ? "did not end within 5 s of SIGTERM: killed"
                                : e.termed != Clock::time_point() ? "ended after SIGTERM"
                                : asked                           ? "ended as the user left"
                                                                  : "had ended before SIGTERM";
        say(name + " (pid " + std::to_string(e.p.stat.pid) + ", started by " +
            (e.p.owner.empty() ? "the run" : e.p.owner) + ") " + how);
        e.done = true;
      }
      all = all && e.done;
    }
    if (all) return;
    const auto now = Clock::now();
    for (Entry& e : entries) {
      if (e.done) continue;
      const pid_t pid = e.p.is_program ? program(e.p.owner)->pid : e.p.stat.pid;
      const std::string& name = e.p.is_program ? e.p.owner : e.p.stat.name;
      if (e.termed == Clock::time_point()) {
        if (asked && now - start < kTermGrace) continue;
        ::kill(pid, SIGTERM);
        e.termed = now;
      } else if (e.killed == Clock::time_point()) {
        if (now - e.termed < kTermGrace) continue;
        if (e.p.is_program) say(name + " did not end in time: killed");
        ::kill(pid, SIGKILL);
        e.killed = now;
      } else if (now - e.killed >= kKillGrace) {
        say(e.p.is_program ? name + " (pid " + std::to_string(pid) + ") still runs after SIGKILL"
                           : name + " (pid " + std::to_string(pid) + ", started by " +
                                 (e.p.owner.empty() ? "the run" : e.p.owner) + ") still runs after SIGKILL");
        e.done = true;
      }
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

void Supervisor::end(const Ending& ending, const std::function<void(const std::string&)>& say) {
  reap();
  ending_ = true;
  // The programs that had ended before: said so.
  std::set<std::string> endedBefore;
  for (const Program& p : programs_)
    if (p.status >= 0) endedBefore.insert(p.name);
  // What the programs started, as the ending finds it: one that ends before its
  // program's turn is said to have ended before SIGTERM.
  const std::vector<Process> noted = run_processes();
  const std::set<std::string> named(ending.order.begin(), ending.order.end());
  std::set<std::string> done;
  std::set<std::pair<pid_t, unsigned long long>> handled;
  std::set<std::string> programsDone;

  const auto runsNamed = [&](const std::string& name) {
    if (runs(name)) return true;
    for (const Process& p : run_processes())
      if (p.stat.name == name) return true;
    return false;
  };
  const auto stage = [&](const std::string& name, bool asked) {
    if (!done.insert(name).second) return;
    reap();
    const bool rest = name == "*";
    std::vector<Process> group;
    std::set<std::string> owners;
    for (const Program& p : programs_)
      if ((rest ? !named.count(p.name) : p.name == name) && programsDone.insert(p.name).second) {
        Process entry;
        entry.is_program = true;
        entry.owner = p.name;
        // pid 0 marks one that had ended before the run's end began.
        entry.stat.pid = endedBefore.count(p.name) ? 0 : p.pid;
        entry.stat.name = p.name;
        group.push_back(entry);
        owners.insert(p.name);
      }
    for (const Process& p : run_processes()) {
      if (p.is_program || handled.count({p.stat.pid, p.stat.start_time})) continue;
      if (rest ? !named.count(p.stat.name) : p.stat.name == name) group.push_back(p);
    }
    for (const Process& p : group)
      if (!p.is_program) handled.insert({p.stat.pid, p.stat.start_time});
    end_group(group, asked, say);
    if (owners.empty()) return;
    // Then what they started, as noted at the ending's start and as it is now.
    std::vector<Process> started;
    std::vector<Process> candidates = noted;
    const std::vector<Process> now = run_processes();
    candidates.insert(candidates.end(), now.begin(), now.end());
    for (const Process& p : candidates) {
      if (p.is_program || !owners.count(p.owner) || named.count(p.stat.name)) continue;
      if (!handled.insert({p.stat.pid, p.stat.start_time}).second) continue;
      started.push_back(p);
    }
    end_group(started, false, say);
  };

  // The user leaves: the home application says so, and the whiteboard quits.
  if (!ending.whiteboard.empty() && runsNamed(ending.whiteboard) && runsNamed(ending.home)) {
    if (runs(ending.home)) {
      signal(ending.home, SIGUSR1);
    } else {
      for (const Process& p : run_processes())
        if (p.stat.name == ending.home) ::kill(p.stat.pid, SIGUSR1);
    }
    stage(ending.whiteboard, true);
  }
  for (const std::string& name : ending.order) stage(name, false);
  stage("*", false);
}

}  // namespace platform
