#include "platform/process/process.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Lower-cased ASCII, without one trailing ".exe".
std::string normalise(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string ext = ".exe";
  if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    name.resize(name.size() - ext.size());
  return name;
}

std::string read_comm(const std::string& dir) {
  std::ifstream in(dir + "/comm");
  std::string line;
  std::getline(in, line);
  return line;
}

// The fields of /proc/<pid>/stat after the name, from the state (field 3) on; empty
// when the process is gone.
std::vector<std::string> stat_fields(const std::string& dir) {
  std::ifstream in(dir + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::vector<std::string> fields;
  const auto paren = stat.rfind(')');
  if (paren == std::string::npos) return fields;
  std::istringstream words(stat.substr(paren + 1));
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

// A process that has ended but was not yet reaped no longer runs.
bool is_zombie(const std::string& dir) {
  const std::vector<std::string> fields = stat_fields(dir);
  return !fields.empty() && fields[0] == "Z";
}

// While exec loads a program, the process's executable is already the new one (its name
// matches) and its start has returned to whoever started it, but its arguments and
// environment are not yet laid out: /proc/<pid>/environ reads empty and the end of the
// environment (field 51 of stat) is 0, for some microseconds, longer on a loaded
// machine. A kernel thread (flag 0x00200000, field 9), a process that is ending (flag
// 0x4) and an ended one have no environment at all.
bool exec_under_way(const std::string& dir) {
  const std::vector<std::string> fields = stat_fields(dir);
  if (fields.size() < 49 || fields[0] == "Z" || fields[0] == "X") return false;
  const unsigned long flags = std::strtoul(fields[9 - 3].c_str(), nullptr, 10);
  return (flags & (0x00200000ul | 0x4ul)) == 0 && fields[51 - 3] == "0";
}

std::string exe_base_name(const std::string& dir) {
  char buf[4096];
  const ssize_t n = readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string path(buf, static_cast<size_t>(n));
  // A replaced executable reads as "<path> (deleted)".
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The variables that place a process in its desktop session: the display, and where
// the bus's port is read (the folders of paths.h and the registry's root).
const char* const kSessionVariables[] = {"DISPLAY", "HOME", "XDG_CONFIG_HOME", "APPDATA",
                                         "FOLIO_REGISTRY_DIR"};

// "host:N.S" names screen S of the display "host:N"; "unix:N" is ":N".
std::string display_without_screen(std::string display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  const auto dot = display.find('.', colon);
  if (dot != std::string::npos) display.resize(dot);
  if (display.compare(0, colon, "unix") == 0) display.erase(0, colon);
  return display;
}

// The session as one text: the user id, then each variable as "NAME=value" or "NAME"
// when unset, separated by NULs. `value` gives a variable's value or nullptr.
template <typename Lookup>
std::string session_text(unsigned long uid, Lookup value) {
  std::string text = std::to_string(uid);
  for (const char* name : kSessionVariables) {
    text += '\0';
    text += name;
    if (const char* v = value(name)) {
      text += '=';
      text += std::string(name) == "DISPLAY" ? display_without_screen(v) : std::string(v);
    }
  }
  return text;
}

// The real user id of a process, or -1 when it cannot be read.
long process_uid(const std::string& dir) {
  std::ifstream in(dir + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 4, "Uid:") != 0) continue;
    std::istringstream fields(line.substr(4));
    long uid = -1;
    fields >> uid;
    return fields ? uid : -1;
  }
  return -1;
}

// The environment a process was started with ("" for what cannot be read: another
// user's process is never of this session anyway).
std::map<std::string, std::string> process_environment(const std::string& dir) {
  std::ifstream in(dir + "/environ", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, std::string> env;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    const std::string entry = all.substr(start, end - start);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    start = end + 1;
  }
  return env;
}

std::string own_session_text() {
  return session_text(static_cast<unsigned long>(getuid()), [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
  });
}

// How long a lookup waits for a program's exec to lay out its environment.
constexpr std::chrono::milliseconds kExecLayoutBound{250};

bool in_this_session(int pid, const std::string& own) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const long uid = process_uid(dir);
  if (uid < 0 || static_cast<unsigned long>(uid) != static_cast<unsigned long>(getuid())) return false;
  // A program started a moment ago may still be in exec: its environment follows
  // within moments. Asked before each read, so that an empty environment read after
  // the answer "no" is the process's whole one.
  const auto deadline = std::chrono::steady_clock::now() + kExecLayoutBound;
  std::map<std::string, std::string> env;
  for (;;) {
    const bool underWay = exec_under_way(dir);
    env = process_environment(dir);
    if (!env.empty() || !underWay || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (env.empty()) return false;
  return session_text(static_cast<unsigned long>(uid), [&env](const char* name) -> const char* {
           const auto it = env.find(name);
           return it != env.end() && !it->second.empty() ? it->second.c_str() : nullptr;
         }) == own;
}

std::atomic<const FakeProcessTable*> g_table{nullptr};

}  // namespace

void FakeProcessTable::add(const std::string& name, int pid, bool thisSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  processes_.push_back({normalise(name), pid, thisSession});
}

std::vector<int> FakeProcessTable::find(const std::string& name, bool sessionOnly) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> pids;
  const std::string wanted = normalise(name);
  for (const Entry& p : processes_)
    if (!wanted.empty() && p.name == wanted && (p.thisSession || !sessionOnly)) pids.push_back(p.pid);
  return pids;
}

void set_process_table(const FakeProcessTable* table) { g_table.store(table); }

std::vector<int> find_processes(const std::string& name) {
  if (const FakeProcessTable* table = g_table.load()) return table->find(name);
  std::vector<int> pids;
  const std::string wanted = normalise(name);
  if (wanted.empty()) return pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    // comm is cut to 15 bytes, so a long name is matched through the executable.
    if ((normalise(read_comm(dir)) == wanted || normalise(exe_base_name(dir)) == wanted) &&
        !is_zombie(dir))
      pids.push_back(static_cast<int>(pid));
  }
  closedir(proc);
  return pids;
}

bool is_program_running(const std::string& name) { return !find_processes(name).empty(); }

std::string desktop_session_id() {
  // FNV-1a over the session's text.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : own_session_text()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::vector<int> find_session_processes(const std::string& name) {
  if (const FakeProcessTable* table = g_table.load()) return table->find(name, true);
  std::vector<int> pids;
  const std::string own = own_session_text();
  for (const int pid : find_processes(name))
    if (in_this_session(pid, own)) pids.push_back(pid);
  return pids;
}

}  // namespace platform
