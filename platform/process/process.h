#pragma once
// Starting programs and finding running ones.
//
// Programs are started with posix_spawn from an argument vector (never through a
// shell), with an optional working folder, inheriting no descriptors but the
// standard three. Code that starts programs goes through a Launcher, so that tests
// can install a RecordingLauncher and see what would have been started.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct LaunchRequest {
  std::string program;             // a path, or a bare name looked up in PATH
  std::vector<std::string> args;   // the arguments after the program (argv[1]...)
  std::string working_dir;         // empty: the caller's current folder
  bool maximized = false;          // a wish for the first window; X11 leaves it to the program
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // True when the program was started. Never waits for it to end.
  virtual bool start(const LaunchRequest& request) = 0;
};

// Starts real processes and reaps them in the background.
class SpawnLauncher : public Launcher {
 public:
  bool start(const LaunchRequest& request) override;
};

// Records every request and answers with a configurable result.
class RecordingLauncher : public Launcher {
 public:
  explicit RecordingLauncher(bool succeed = true) : succeed_(succeed) {}
  bool start(const LaunchRequest& request) override;
  void set_succeed(bool succeed);
  std::vector<LaunchRequest> requests() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  bool succeed_;
  std::vector<LaunchRequest> requests_;
};

// The process-wide launcher: a SpawnLauncher unless a test installed another.
// set_process_launcher(nullptr) restores the default. The installed launcher must
// outlive its use.
Launcher& process_launcher();
void set_process_launcher(Launcher* launcher);

// Starts the program and returns its process id, or -1 with *error set to the
// errno value. The caller owns the child and must wait for it (waitpid).
int spawn_process(const LaunchRequest& request, int* error = nullptr);

// Process ids of running programs with this name: the name is compared with
// /proc/<pid>/comm and with the base name of /proc/<pid>/exe, without regard to
// ASCII case and ignoring a trailing ".exe" on either side. A test that must not see
// the machine's other programs installs a FakeProcessTable instead.
std::vector<int> find_processes(const std::string& name);
bool is_program_running(const std::string& name);

// The desktop session of this process: its user, its X display ($DISPLAY, without the
// screen number) and its bus, which a program finds through $HOME, $XDG_CONFIG_HOME,
// $APPDATA and $FOLIO_REGISTRY_DIR (where the broker's port is published). A program
// started from this session inherits these values; one of another user, another
// desktop or another bus differs in at least one. As a short text of letters and
// digits, for names of things one per session (an instance lock).
std::string desktop_session_id();

// Process ids of running programs with this name (compared as find_processes does)
// that belong to this desktop session: the same user, and the same values above in the
// environment the process was started with. A program of another session never
// counts, whatever its name: it does not see this display and does not hear this bus.
std::vector<int> find_session_processes(const std::string& name);

// Running programs as a test declares them, compared by name as above; each is of
// this desktop session unless added as of another.
class FakeProcessTable {
 public:
  void add(const std::string& name, int pid, bool thisSession = true);
  std::vector<int> find(const std::string& name, bool sessionOnly = false) const;

 private:
  struct Entry {
    std::string name;
    int pid;
    bool thisSession;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> processes_;
};
// While installed, find_processes and find_session_processes answer from the table;
// nullptr restores /proc. The table must outlive its use.
void set_process_table(const FakeProcessTable* table);

}  // namespace platform
