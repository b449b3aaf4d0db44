#include "platform/process/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/process_test.XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int wait_exit_code(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool contains(const std::vector<int>& pids, int pid) {
  return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Copies /bin/sleep under another name so the test owns a process with that name.
std::string copy_sleep(const TempDir& dir, const std::string& name) {
  const std::string path = dir.path() + "/" + name;
  std::ifstream in("/bin/sleep", std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  out << in.rdbuf();
  out.close();
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

TEST(SpawnProcess, PassesArgumentsUnsplitAndStartsInTheWorkingFolder) {
  TempDir dir;
  LaunchRequest req;
  req.program = "/bin/sh";
  req.args = {"-c", "pwd > out.txt; printf '%s|' \"$@\" >> out.txt", "sh", "two words", "\"quoted\"", ""};
  req.working_dir = dir.path();
  const int pid = spawn_process(req);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit_code(pid), 0);
  EXPECT_EQ(read_file(dir.path() + "/out.txt"), dir.path() + "\ntwo words|\"quoted\"||");
}

TEST(SpawnProcess, ChildInheritsOnlyTheStandardDescriptors) {
  TempDir dir;
  const int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(fd, 3);
  LaunchRequest req;
  req.program = "sh";  // a bare name is looked up in PATH
  req.args = {"-c", "if [ -e /proc/$$/fd/" + std::to_string(fd) + " ]; then exit 1; fi; exit 0"};
  const int pid = spawn_process(req);
  close(fd);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit_code(pid), 0);
}

TEST(SpawnProcess, MissingProgramIsReportedAsFailure) {
  int error = 0;
  LaunchRequest req;
  req.program = "/nonexistent/program";
  EXPECT_EQ(spawn_process(req, &error), -1);
  EXPECT_EQ(error, ENOENT);
  req.program.clear();
  EXPECT_EQ(spawn_process(req, &error), -1);
  SpawnLauncher launcher;
  req.program = "no-such-program-in-path";
  EXPECT_FALSE(launcher.start(req));
  req.program = "/bin/true";
  EXPECT_TRUE(launcher.start(req));
}

TEST(ProcessLauncher, InstalledRecorderSeesRequestsUntilRestored) {
  RecordingLauncher recorder(false);
  set_process_launcher(&recorder);
  LaunchRequest req;
  req.program = "/usr/bin/viewer";
  req.args = {"/tmp/a b.png"};
  req.maximized = true;
  EXPECT_FALSE(process_launcher().start(req));
  recorder.set_succeed(true);
  EXPECT_TRUE(process_launcher().start(req));
  set_process_launcher(nullptr);
  EXPECT_EQ(dynamic_cast<RecordingLauncher*>(&process_launcher()), nullptr);
  const auto seen = recorder.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].program, "/usr/bin/viewer");
  EXPECT_EQ(seen[1].args, std::vector<std::string>{"/tmp/a b.png"});
  EXPECT_TRUE(seen[1].maximized);
}

TEST(FindProcesses, MatchesByNameIgnoringCaseExeSuffixAndCommTruncation) {
  TempDir dir;
  struct Case {
    std::string file;
    std::vector<std::string> queries;
  };
  const Case cases[] = {
      {"Board_Helper", {"board_helper", "BOARD_HELPER.EXE"}},
      {"tool.exe", {"tool", "TOOL.exe", "tool.exe"}},
      // Longer than the 15 bytes the kernel keeps in comm.
      {"a_rather_long_program_name", {"a_rather_long_program_name", "A_Rather_Long_Program_Name.exe"}},
  };
  for (const auto& c : cases) {
    LaunchRequest req;
    req.program = copy_sleep(dir, c.file);
    req.args = {"30"};
    const int pid = spawn_process(req);
    ASSERT_GT(pid, 0) << c.file;
    for (const auto& q : c.queries) {
      EXPECT_TRUE(contains(find_processes(q), pid)) << c.file << " as " << q;
      EXPECT_TRUE(is_program_running(q));
    }
    EXPECT_FALSE(contains(find_processes(c.file + "x"), pid));
    kill(pid, SIGKILL);
    // Not yet reaped: a zombie is not a running program.
    for (int i = 0; i < 200 && contains(find_processes(c.queries[0]), pid); ++i) usleep(5000);
    EXPECT_FALSE(contains(find_processes(c.queries[0]), pid)) << c.file;
    wait_exit_code(pid);
  }
  EXPECT_TRUE(find_processes("").empty());
}

// Sets a variable (or unsets it for nullptr) until the object goes.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvOverride() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A program of the same name started with another display or another bus is of
// another desktop session: the machine-wide lookup finds it, the session's does not.
TEST(FindProcesses, ASessionsLookupSkipsProgramsOfAnotherDisplayOrBus) {
  TempDir dir;
  const std::string name = "focus_probe_" + std::to_string(getpid());
  const std::string program = copy_sleep(dir, name);
  EnvOverride display("DISPLAY", ":41");
  EnvOverride home("HOME", dir.path().c_str());
  EnvOverride registry("FOLIO_REGISTRY_DIR", (dir.path() + "/registry").c_str());
  struct Case {
    const char* variable;
    const char* value;  // nullptr: unset
    bool sameSession;
  };
  const Case cases[] = {
      {"DISPLAY", ":41", true},
      {"DISPLAY", ":41.0", true},       // another screen of the same display
      {"DISPLAY", "unix:41", true},
      {"DISPLAY", ":42", false},        // another desktop
      {"DISPLAY", nullptr, false},
      {"HOME", "/", false},             // another bus: its port is read elsewhere
      {"XDG_CONFIG_HOME", "/tmp", false},
      {"APPDATA", "/tmp", false},
      {"FOLIO_REGISTRY_DIR", "/tmp", false},
  };
  const std::string ownId = desktop_session_id();
  EXPECT_EQ(ownId.size(), 16u);
  for (const Case& c : cases) {
    int pid = -1;
    std::string id;
    {
      EnvOverride changed(c.variable, c.value);
      id = desktop_session_id();
      LaunchRequest req;
      req.program = program;
      req.args = {"30"};
      pid = spawn_process(req);
    }
    ASSERT_GT(pid, 0);
    const std::string what = std::string(c.variable) + "=" + (c.value ? c.value : "(unset)");
    EXPECT_EQ(id == ownId, c.sameSession) << what;
    EXPECT_TRUE(contains(find_processes(name), pid)) << what;
    EXPECT_EQ(contains(find_session_processes(name), pid), c.sameSession) << what;
    kill(pid, SIGKILL);
    wait_exit_code(pid);
  }
  EXPECT_TRUE(find_session_processes(name).empty());
}

// The moment its start returns, a program's executable is already the new one while
// the kernel is still laying out its arguments and environment: the session's lookup
// finds it then too (the toolbar asks whether its focus tool runs right after a start).
TEST(FindProcesses, ASessionsLookupFindsAProgramTheMomentItsStartReturns) {
  TempDir dir;
  const std::string name = "fresh_probe_" + std::to_string(getpid());
  LaunchRequest req;
  req.program = copy_sleep(dir, name);
  req.args = {"30"};
  for (int start = 1; start <= 20; ++start) {
    const int pid = spawn_process(req);
    ASSERT_GT(pid, 0);
    const std::vector<int> found = find_session_processes(name);
    kill(pid, SIGKILL);
    wait_exit_code(pid);
    ASSERT_TRUE(contains(found, pid)) << "start " << start;
  }
}

TEST(ProcessLookup, InstalledTableHidesTheMachinesProgramsUntilRestored) {
  const std::string self = "platform_process_tests";  // this test program
  ASSERT_TRUE(is_program_running(self));
  FakeProcessTable table;
  table.add("Spotlight.EXE", 41);
  set_process_table(&table);
  EXPECT_FALSE(is_program_running(self));
  EXPECT_EQ(find_processes("spotlight"), std::vector<int>{41});
  EXPECT_EQ(find_processes("SPOTLIGHT.exe"), std::vector<int>{41});
  EXPECT_TRUE(find_processes("").empty());
  // A program the test declares of another session runs, but not in this one.
  table.add("spotlight", 42, false);
  EXPECT_EQ(find_processes("spotlight"), (std::vector<int>{41, 42}));
  EXPECT_EQ(find_session_processes("spotlight"), std::vector<int>{41});
  set_process_table(nullptr);
  EXPECT_TRUE(is_program_running(self));
}
