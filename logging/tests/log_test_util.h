#pragma once
// Helpers shared by the logging tests: a scratch folder, fixed time and ids, file reads.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logging/log_impl.h"

// A fresh folder under ${TMPDIR:-/tmp}, removed with its content at the end.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/logtest.XXXXXX";
    path_ = mkdtemp(&tmpl[0]) ? tmpl : std::string();
  }
  ~TempDir() { remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  static void remove_all(const std::string& path) {
    if (path.empty()) return;
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = path + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          remove_all(full);
        else
          unlink(full.c_str());
      }
      closedir(d);
    }
    rmdir(path.c_str());
  }

 private:
  std::string path_;
};

// Fixed wall clock, tick counter, process and thread ids.
class FakeEnv : public Log_Env {
 public:
  std::atomic<int64_t> wall{1704190272};  // 2024-01-02 10:11:12 UTC
  std::atomic<uint32_t> tick{5000};
  int fake_pid = 0x1a2c;
  uint32_t fake_tid = 0xb40;

  int64_t wall_seconds() const override { return wall.load(); }
  uint32_t tick_ms() const override { return tick.load(); }
  int pid() const override { return fake_pid; }
  uint32_t tid() const override { return fake_tid; }
  void sleep_ms(int) const override {}

  // Moves both clocks on together.
  void advance_ms(uint32_t ms) {
    const uint32_t before = tick.load();
    tick.store(before + ms);
    wall.store(wall.load() + (before % 1000 + ms) / 1000);
  }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Sets the modification time to `seconds` since 1970.
inline bool set_mtime(const std::string& path, int64_t seconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
