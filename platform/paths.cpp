#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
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

}  // namespace platform
