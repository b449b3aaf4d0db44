#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string home() { return env_or("HOME", "/tmp"); }

std::string dir_of(const std::string& path) {
  const auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

}  // namespace

std::string to_slash(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string program_path() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string program_dir() { return dir_of(program_path()); }

std::string program_name() {
  std::string name = program_path();
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string module_dir(const void* symbol) {
  Dl_info info{};
  if (symbol && dladdr(symbol, &info) && info.dli_fname && info.dli_fname[0] == '/') {
    char resolved[4096];
    if (realpath(info.dli_fname, resolved)) return dir_of(resolved);
    return dir_of(info.dli_fname);
  }
  return program_dir();
}

std::string appdata_dir() {
  const char* appdata = std::getenv("APPDATA");
  if (appdata && *appdata) return to_slash(appdata);
  return env_or("XDG_CONFIG_HOME", home() + "/.config");
}

std::string temp_dir() { return env_or("TMPDIR", "/tmp"); }

std::string desktop_dir() {
  const std::string dir = env_or("XDG_DESKTOP_DIR", home() + "/Desktop");
  make_dirs(dir);
  return dir;
}

std::string runtime_dir() { return env_or("XDG_RUNTIME_DIR", "/tmp"); }

std::string program_data_dir() { return env_or("XDG_DATA_HOME", home() + "/.local/share"); }

bool make_dirs(const std::string& raw) {
  const std::string path = to_slash(raw);
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
    const std::string part = path.substr(0, pos);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

std::string errno_name(int error) {
  const char* name = strerrorname_np(error);
  return name ? name : "errno " + std::to_string(error);
}

}  // namespace

bool read_regular_file(const std::string& path, size_t maxBytes, std::string* bytes, std::string* fault) {
  bytes->clear();
  // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a writer; it
  // changes nothing for a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *fault = "cannot be opened: " + errno_name(errno);
    return false;
  }
  struct stat st;
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    *fault = "cannot be read: " + errno_name(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *fault = "not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    *fault = "larger than " + std::to_string(maxBytes) + " bytes";
  } else {
    // The file may grow while it is read: one byte past the bound tells.
    bytes->resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    ok = true;
    while (ok) {
      if (got == bytes->size()) {
        if (bytes->size() > maxBytes) break;
        bytes->resize(std::min(maxBytes + 1, bytes->size() * 2));
      }
      const ssize_t n = ::read(fd, &(*bytes)[got], bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *fault = "cannot be read: " + errno_name(errno);
        ok = false;
      } else if (n == 0) {
        break;
      } else {
        got += static_cast<size_t>(n);
      }
    }
    bytes->resize(got);
    if (ok && got > maxBytes) {
      *fault = "larger than " + std::to_string(maxBytes) + " bytes";
      ok = false;
    }
  }
  ::close(fd);
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace platform
