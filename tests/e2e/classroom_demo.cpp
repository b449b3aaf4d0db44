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
// The classroom plays in a child process of a platform::Supervisor (the one that
// `./suite run` on a desktop is too): in a session of its own, so that Ctrl-C on the
// terminal reaches this process only (also with the output through `| tee`, whose end
// on the same Ctrl-C changes nothing here), with a temporary folder (TMPDIR, where the
// private home goes) of the run's own. This process only waits: it is the subreaper of
// everything the run starts, so on a signal it ends each program of the run, whichever
// session or process group the program went to (the focus tool and the writing board
// the toolbar started too), in a logout's order (the whiteboard as the home
// application ends it, then the programs, then the broker and the X desktop; how each
// ended goes to OUTPUT_FOLDER/run-ending.log), and removes that folder. Killed itself,
// its keeper ends the run's programs.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/process/supervisor.h"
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

  // The signals are events from here on, also while the classroom starts.
  platform::Supervisor supervisor;
  if (!supervisor.error().empty()) {
    std::cerr << "classroom-demo: " << supervisor.error() << "\n";
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string runFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/classroom-demo.XXXXXX";
  if (!mkdtemp(runFolder.data())) {
    std::cerr << "classroom-demo: cannot make a folder in " << (tmp && *tmp ? tmp : "/tmp") << ": "
              << std::strerror(errno) << "\n";
    return 2;
  }
  std::cout.flush();
  const std::string out = operands[0];
  if (supervisor.start("classroom", [&] {
        ::setenv("TMPDIR", runFolder.c_str(), 1);
        return play(out, dpi);
      }) < 0) {
    std::cerr << "classroom-demo: fork: " << std::strerror(errno) << "\n";
    std::filesystem::remove_all(runFolder);
    return 2;
  }
  int status = 2, ended = 0;
  for (;;) {
    const auto e = supervisor.next(-1);
    if (e.kind == platform::Supervisor::Event::Ended) {
      status = e.status;
      break;
    }
    if (e.kind == platform::Supervisor::Event::Signal) {
      ended = e.signal;
      // Once the script has gone, what it started is this process's to end.
      supervisor.signal("classroom", SIGKILL);
      while (supervisor.runs("classroom")) supervisor.next(100);
      break;
    }
  }
  // What is left of the run ends as at a logout: the user leaves and the whiteboard
  // quits; then the programs, with what the toolbar started, while the broker and the
  // X desktop are still there; then those. How each ended goes to the output folder.
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::ofstream ending(out + "/run-ending.log");
  supervisor.end({"folioboard", "home-standin",
                  {"classbar", "folioboard", "home-standin", "*", "kbusd", "xcompmgr", "openbox", "Xvfb"}},
                 [&](const std::string& line) { ending << line << std::endl; });
  std::filesystem::remove_all(runFolder, ec);
  if (ended) {
    std::cerr << "classroom-demo: ended by " << strsignal(ended)
              << "; the run's programs are ended and its private home is removed\n";
    return 128 + ended;
  }
  return status;
}
