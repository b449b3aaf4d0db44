#include "platform/process/process.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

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

// A process that has ended but was not yet reaped no longer runs.
bool is_zombie(const std::string& dir) {
  std::ifstream in(dir + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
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

std::atomic<const FakeProcessTable*> g_table{nullptr};

}  // namespace

void FakeProcessTable::add(const std::string& name, int pid) {
  std::lock_guard<std::mutex> lock(mutex_);
  processes_.emplace_back(normalise(name), pid);
}

std::vector<int> FakeProcessTable::find(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> pids;
  const std::string wanted = normalise(name);
  for (const auto& p : processes_)
    if (!wanted.empty() && p.first == wanted) pids.push_back(p.second);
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

}  // namespace platform
