// suite-run: the classroom on $DISPLAY from a build's suite layout (`./suite run` on a
// desktop, once it has built):
//   suite-run BUILD_DIR
// The programs run from BUILD_DIR/suite/; the home application, and the AI board where
// the toolbar's whiteboard buttons ask it for the whiteboard, are played by the test
// stand-in BUILD_DIR/bin/home-standin. Each program's output goes to
// BUILD_DIR/run-logs/<time>/NAME.log (<time>-2 and on for a run started in the same
// second as another), and what the run says to run-suite.log there too.
//
// The run is a platform::Supervisor: the ending signals are events, every program
// and what it starts is the run's, and the programs end when the run dies. It ends on
// Ctrl-C, SIGTERM, SIGHUP (the terminal closes) or when one of its programs ends by
// itself, and it ends all of it in a logout's order: the whiteboard as the home
// application ends it (the user left), then each program with SIGTERM, followed by what
// it started (the toolbar's focus tool and writing board, also once the toolbar has
// gone), the broker last; what has not ended 5 s after SIGTERM is killed. Every one of
// them is named with how it ended. Each line goes to the output and to run-suite.log
// as far as either can be written (a reader of the output that has gone, a closed
// terminal, a full disk stop nothing).
//
// Exit status: 130 after Ctrl-C (SIGINT), 143 after SIGTERM, 129 after SIGHUP; 0 when
// the whiteboard ended by itself with 0 (the user left); 1 when another program ended
// by itself or the whiteboard ended with an error or a crash, named in a line; also 1
// when a program ended at once because a copy of it already runs (it says so on its
// standard error), with one line saying what runs and how to end it; 2 for a wrong
// command line, 1 when the run could not be set up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process/supervisor.h"

namespace {

namespace fs = std::filesystem;
using Event = platform::Supervisor::Event;

const char kSelf[] = "suite-run";

// A folder of the run's own under `parent`: named by the time, with "-2", "-3" ...
// after it when another run took that name in the same second.
std::string makeLogFolder(const std::string& parent) {
  std::error_code ec;
  fs::create_directories(parent, ec);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 1000; ++n) {
    const std::string path = parent + "/" + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    if (::mkdir(path.c_str(), 0755) == 0) return path;
    if (errno != EEXIST) break;
  }
  return "";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The field after the name in /proc/PID/stat at `index` (0: state, 1: parent).
long statField(long pid, int index) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream rest(stat.substr(end + 1));
  std::string word;
  for (int i = 0; i <= index; ++i)
    if (!(rest >> word)) return 0;
  return std::atol(word.c_str());
}

// The line for program `name`, which ended at once as a copy of it already runs
// (`line` is its own, "NAME: already runs (pid N); ..."): what runs, and how to end it.
std::string alreadyRuns(const std::string& name, const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("already runs \\(pid ([0-9]+)\\)")))
    return name + " already runs (another copy, pid unknown): end it, then start the run again";
  const std::string holder = m[1];
  // The run that started it, if one did: a suite-run among its ancestors.
  for (long pid = statField(std::atol(holder.c_str()), 1); pid > 1; pid = statField(pid, 1)) {
    std::string comm = readFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == kSelf) {
      const std::string run = std::to_string(pid);
      return name + " already runs (pid " + holder + "), started by the run of pid " + run +
             ": end that run (Ctrl-C in its terminal, or kill " + run + "), then start this one again";
    }
  }
  return name + " already runs (pid " + holder + "): end it (kill " + holder + "), then start the run again";
}

class Run {
 public:
  Run(const std::string& build) : build_(build), layout_(build + "/suite") {}

  int main() {
    if (!supervisor_.error().empty()) {
      std::cerr << kSelf << ": " << supervisor_.error() << "\n";
      return 1;
    }
    logs_ = makeLogFolder(build_ + "/run-logs");
    if (logs_.empty()) {
      std::cerr << kSelf << ": cannot make a log folder in " << build_ << "/run-logs: " << std::strerror(errno) << "\n";
      return 1;
    }
    runLog_ = ::open((logs_ + "/run-suite.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    // The broker publishes its port in the INI file once it listens (at most 10 s).
    const std::string ini = platform::appdata_dir() + "/folio/vzt.ini";
    struct stat before {};
    const bool was = ::stat(ini.c_str(), &before) == 0;
    if (!start("kbusd", {layout_ + "/kbusd/kbusd"})) return ended_;
    if (!waitUntil([&] {
          struct stat now {};
          return ::stat(ini.c_str(), &now) == 0 &&
                 (!was || now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
        }))
      return ended_;
    if (!start("home-standin", {build_ + "/bin/home-standin", "--config", layout_ + "/folioboard/bin/config/folio_config.xml",
                                "--whiteboard", layout_ + "/folioboard/bin/folioboard"}))
      return ended_;
    if (!waitUntil([&] { return readFile(logs_ + "/home-standin.log").find("logged in") != std::string::npos; }))
      return ended_;
    if (!start("classbar", {layout_ + "/classbar/bin/classbar"})) return ended_;
    if (!start("folioboard", {layout_ + "/folioboard/bin/folioboard"})) return ended_;
    say("logs: " + logs_ + " (and each program's own folder under " + layout_ + "); Ctrl-C ends all");
    // Until Ctrl-C, or until one of them ends by itself.
    for (;;)
      if (handled(supervisor_.next(-1))) return ended_;
  }

 private:
  // Says a line on the run's output and in run-suite.log, as far as each can be written.
  void say(const std::string& line) {
    const std::string text = line + "\n";
    for (int fd : {runLog_, 1})
      if (fd >= 0 && ::write(fd, text.data(), text.size()) < 0) {
      }
  }

  bool start(const std::string& name, const std::vector<std::string>& argv) {
    const pid_t pid = supervisor_.start(name, argv, logs_ + "/" + name + ".log");
    if (pid < 0) {
      ended_ = finish(1, name + " could not be started: " + std::strerror(errno) + ": the run ends");
      return false;
    }
    say("started " + name + " (pid " + std::to_string(pid) + ")");
    return true;
  }

  // Waits at most 10 s for `ready`; false when the run ended meanwhile.
  bool waitUntil(const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready() && std::chrono::steady_clock::now() < until)
      if (handled(supervisor_.next(100))) return false;
    return true;
  }

  // True once `e` ended the run (its status in ended_).
  bool handled(const Event& e) {
    if (e.kind == Event::Signal) {
      switch (e.signal) {
        case SIGINT: ended_ = finish(130, "Ctrl-C (SIGINT): the run ends"); break;
        case SIGTERM: ended_ = finish(143, "SIGTERM: the run ends"); break;
        default: ended_ = finish(129, "SIGHUP (the terminal closed): the run ends"); break;
      }
      return true;
    }
    if (e.kind != Event::Ended) return false;
    // A program that ended at once as a copy of it already runs says so on its output.
    const std::string output = readFile(logs_ + "/" + e.name + ".log");
    const std::string mark = e.name + ": already runs";
    const size_t at = output.rfind(mark, 0) == 0 ? 0 : output.find("\n" + mark);
    if (at != std::string::npos) {
      const size_t from = at == 0 ? 0 : at + 1;
      ended_ = finish(1, alreadyRuns(e.name, output.substr(from, output.find('\n', from) - from)));
    } else if (e.name == "folioboard" && e.status == 0) {
      ended_ = finish(0, "folioboard ended by itself with status 0: the user left");
    } else {
      ended_ = finish(1, e.name + " ended by itself with " + platform::Supervisor::describe_status(e.status) +
                             ": the run ends");
    }
    return true;
  }

  // Ends the run with exit status `code`; `why` says why.
  int finish(int code, const std::string& why) {
    say("");
    say(why);
    // The user leaves first; the broker last, as the others may still say something.
    supervisor_.end({"folioboard", "home-standin", {"classbar", "folioboard", "home-standin", "kbusd"}},
                    [this](const std::string& line) { say(line); });
    say("logs: " + logs_ + " (and each program's own folder under " + layout_ + ")");
    return code;
  }

  platform::Supervisor supervisor_;
  const std::string build_, layout_;
  std::string logs_;
  int runLog_ = -1;
  int ended_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << kSelf << " BUILD_DIR\n";
    return 2;
  }
  Run run(argv[1]);
  return run.main();
}
