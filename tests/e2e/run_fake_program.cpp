// run-fake-program: a tiny stand-in for each program `./suite run` starts, for the
// tests of how the run starts and ends without the real suite. Its part is the name
// it is started by (a link in a fake build folder): kbusd, home-standin, classbar,
// folioboard or spotlight.
//
// - kbusd publishes a port in the bus's INI file, as the broker does once it listens;
// - home-standin says "logged in", and on SIGUSR1 (the user leaves) sends the
//   whiteboard of its run (a process named folioboard with the same parent) SIGUSR1;
// - classbar starts spotlight beside the run's link to it (its child, in its session);
// - folioboard ends with 0 on SIGUSR1.
// SIGTERM ends each with a status of its own, so a test sees that the run reports
// exactly what each program exited with: kbusd 11, home-standin 12, classbar 13,
// folioboard 14, spotlight 15; each says "PART ready" once it handles them. With
// FAKE_INTERRUPT_AFTER naming its part, the program first sends SIGINT to its parent
// (Ctrl-C right after the run started it).
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t g_signal = 0;

void note(int sig) { g_signal = sig; }

std::string field(pid_t pid, int index) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return "";
  std::string word;
  std::istringstream rest(stat.substr(end + 2));
  for (int i = 0; i <= index && rest >> word; ++i) {
  }
  return word;
}

// The whiteboard beside this program: a process named folioboard with its parent.
pid_t sibling(const std::string& name) {
  const std::string parent = std::to_string(::getppid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string c;
    std::getline(comm, c);
    if (c == name && field(std::atoi(pid.c_str()), 1) == parent) return std::atoi(pid.c_str());
  }
  return 0;
}

}  // namespace

int main(int, char** argv) {
  const fs::path self = argv[0];
  const std::string part = self.filename().string();
  const std::map<std::string, int> onTerm = {
      {"kbusd", 11}, {"home-standin", 12}, {"classbar", 13}, {"folioboard", 14}, {"spotlight", 15}};
  if (!onTerm.count(part)) {
    std::fprintf(stderr, "run-fake-program: no part named %s\n", part.c_str());
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  sigset_t waited, before;
  sigemptyset(&waited);
  sigaddset(&waited, SIGTERM);
  sigaddset(&waited, SIGUSR1);
  sigprocmask(SIG_BLOCK, &waited, &before);
  for (int sig : {SIGTERM, SIGUSR1}) sigaction(sig, &action, nullptr);
  if (const char* after = std::getenv("FAKE_INTERRUPT_AFTER"); after && part == after) ::kill(::getppid(), SIGINT);
  // Its signals are handled from here on.
  std::printf("%s ready\n", part.c_str());
  std::fflush(stdout);

  if (part == "kbusd") {
    const char* appdata = std::getenv("APPDATA");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dir = fs::path(appdata && *appdata ? appdata
                                  : config && *config ? config
                                                      : std::string(std::getenv("HOME")) + "/.config") / "folio";
    fs::create_directories(dir);
    std::ofstream(dir / "vzt.ini") << "[kbus]\nport=1\n";
  } else if (part == "home-standin") {
    std::printf("logged in\n");
    std::fflush(stdout);
  } else if (part == "classbar") {
    const std::string focus = (self.parent_path().parent_path().parent_path() / "spotlight" / "spotlight").string();
    char* args[] = {const_cast<char*>(focus.c_str()), nullptr};
    pid_t pid = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigmask(&attr, &before);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    posix_spawn(&pid, focus.c_str(), nullptr, &attr, args, environ);
    posix_spawnattr_destroy(&attr);
  }
  for (;;) {
    sigsuspend(&before);
    if (g_signal == SIGTERM) return onTerm.at(part);
    if (g_signal == SIGUSR1 && part == "folioboard") return 0;
    if (g_signal == SIGUSR1 && part == "home-standin") {
      if (const pid_t board = sibling("folioboard")) ::kill(board, SIGUSR1);
    }
    g_signal = 0;
  }
}
