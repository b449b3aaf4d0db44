#pragma once
// The supervisor of a run of programs (`./suite run` on a desktop, and the scripted
// classroom without one): it starts them, hears how they end and ends them all in a
// logout's order.
//
// - SIGINT, SIGTERM, SIGHUP and SIGCHLD are blocked from its construction on and
//   read as events (a signalfd): no signal can cut into the start of a program or
//   into the collection of a status, and a status is that of the program's own end.
//   SIGPIPE is ignored, so a reader of the output that has gone ends nothing.
// - The process is the subreaper of everything its programs start: what a program
//   started becomes its child when the program goes, whichever session it moved to.
// - Each program runs in a session of its own (a terminal's Ctrl-C and hang-up reach
//   the supervisor only), with the signals as they are by default, and gets SIGTERM
//   when the supervisor dies.
// - Every process of the run inherits SUPERVISED_RUN=<the run's id>. A keeper process
//   (its own process group, named "run-keeper") waits for the supervisor: when it
//   dies without having ended the run (SIGKILL, an out-of-memory kill), the keeper
//   sends every process carrying the run's id SIGTERM, and SIGKILL to what is left
//   3 s later.
//
// One object per process, made in its only thread before any other starts.
#include <sys/types.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Supervisor {
 public:
  Supervisor();
  ~Supervisor();
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  // "" when the supervisor is set up, else what failed.
  const std::string& error() const { return error_; }
  // The run's id, as its processes inherit it.
  const std::string& run_id() const { return run_id_; }

  // Starts `argv` as program `name`, its standard output and error appended to
  // `output` (standard input from /dev/null). Its pid, or -1 with errno set.
  pid_t start(const std::string& name, const std::vector<std::string>& argv, const std::string& output);
  // Starts `body` in a child process as program `name`; what it returns is the child's
  // exit status. The child shares this process's output.
  pid_t start(const std::string& name, const std::function<int()>& body);

  struct Event {
    enum Kind { None, Signal, Ended } kind = None;
    int signal = 0;     // Signal: SIGINT, SIGTERM or SIGHUP
    std::string name;   // Ended: the program
    int status = 0;     // Ended: its exit status, 128 + the signal's number for a signal's end
  };
  // The next signal or program end, waiting at most timeout_ms (-1: for ever);
  // kind None when none came.
  Event next(int timeout_ms);

  // True while program `name` has not ended.
  bool runs(const std::string& name) const;
  // Sends `sig` to program `name` while it runs.
  void signal(const std::string& name, int sig);

  // Ends the run, saying each line of it through `say`:
  // - the user leaves: while `whiteboard` and `home` run, `home` gets SIGUSR1 (it says
  //   the user left, which ends the whiteboard) and the whiteboard has 5 s to end;
  // - then, name by name in `order`, the processes of the run so named, each followed
  //   by what it started (the processes of its session or below it, unless named in
  //   `order`); "*" stands for every other process of the run, which also ends last.
  // Each gets SIGTERM, and SIGKILL 5 s later. A program started here is said as
  // "NAME ended with status S" ("... before the run's end" for one that had ended
  // before), others as "NAME (pid N, started by P) ended after SIGTERM" or how else
  // each ended.
  struct Ending {
    std::string whiteboard;
    std::string home;
    std::vector<std::string> order;
  };
  void end(const Ending& ending, const std::function<void(const std::string&)>& say);

  // "status 0", "status 139 (SIGSEGV)".
  static std::string describe_status(int status);

 private:
  struct Program {
    std::string name;
    pid_t pid = 0;
    unsigned long long start_time = 0;
    int status = -1;  // -1 while it runs
  };
  struct Process;
  pid_t spawn(const std::string& name, const std::function<void()>& in_child);
  void reap();
  std::vector<Process> run_processes() const;
  std::string owner_of(const Process& p, const std::vector<Process>& all) const;
  const Program* program(const std::string& name) const;
  Program* program(const std::string& name);
  void end_group(std::vector<Process> group, bool asked, const std::function<void(const std::string&)>& say);

  std::string error_;
  std::string run_id_;
  int signal_fd_ = -1;
  int keeper_fd_ = -1;
  pid_t keeper_ = -1;
  std::vector<Program> programs_;
  std::deque<Event> events_;
  bool ending_ = false;
};

// The processes of this user whose environment holds `variable` ("NAME=value")
// exactly, `except` aside.
std::vector<pid_t> processes_with_environment(const std::string& variable, const std::vector<pid_t>& except = {});

}  // namespace platform
