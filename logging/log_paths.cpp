#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "logging/log_io.h"
#include "platform/paths.h"

#ifndef SUITE_VERSION_TEXT
#define SUITE_VERSION_TEXT ""
#endif

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anchor for "the module that holds the logging code".
void self_anchor() {}

}  // namespace

size_t normalize_path_separators(std::string& path, char sep) {
  const bool unc = path.compare(0, 2, "\\\\") == 0;
  std::string out;
  out.reserve(path.size());
  size_t i = 0;
  if (unc) {
    out = "\\\\";
    i = 2;
  }
  bool last_sep = unc;
  for (; i < path.size(); ++i) {
    if (is_sep(path[i])) {
      if (!last_sep) out += sep;
      last_sep = true;
    } else {
      out += path[i];
      last_sep = false;
    }
  }
  path.swap(out);
  return path.size();
}

bool path_is_absolute(const std::string& path) {
  return (!path.empty() && path[0] == '/') || path.compare(0, 2, "\\\\") == 0 ||
         path.find(':') != std::string::npos;
}

std::string module_path(Log_Module module) {
  const void* symbol = nullptr;
  if (module == LOG_MODULE_SELF)
    symbol = reinterpret_cast<const void*>(&self_anchor);
  else if (module != LOG_MODULE_EXE)
    symbol = reinterpret_cast<const void*>(module);
  if (symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) && info.dli_fname && info.dli_fname[0] == '/') {
      char resolved[PATH_MAX];
      if (realpath(info.dli_fname, resolved)) return resolved;
      return info.dli_fname;
    }
  }
  return platform::program_path();
}

std::string module_dir(Log_Module module) {
  std::string path = module_path(module);
  normalize_path_separators(path, '/');
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool path_append(std::string& base, const std::string& part, char sep) {
  if (base.size() + part.size() > LOG_MAX_PATH) return false;
  std::string p = part;
  normalize_path_separators(base, sep);
  normalize_path_separators(p, sep);
  if (base.empty()) {
    base = p;
  } else {
    if (!p.empty() && p[0] == sep) p.erase(0, 1);
    base += p;
  }
  return true;
}

std::string path_make_absolute(const std::string& path, Log_Module module) {
  if (path_is_absolute(path)) return path;
  std::string base = module_dir(module);
  if (!path_append(base, path, '/')) return std::string();
  return base;
}

std::string path_dirname(const std::string& path, char sep) {
  std::string p = path;
  normalize_path_separators(p, sep);
  const size_t last = p.rfind(sep);
  return last == std::string::npos ? std::string() : p.substr(0, last + 1);
}

std::string path_basename(const std::string& path, char sep) {
  std::string p = path;
  normalize_path_separators(p, sep);
  const size_t last = p.rfind(sep);
  return last == std::string::npos ? p : p.substr(last + 1);
}

int path_prefixes(const std::string& path, std::vector<std::string>& out) {
  if (path.empty()) return -1;
  size_t start = 0;
  if (path.compare(0, 2, "\\\\") == 0 || path.compare(0, 2, "//") == 0) {
    start = 2;  // "\\" alone is never a prefix
  } else if (path.size() >= 2 && path[1] == ':') {
    start = 2;
    if (path.size() > 2 && is_sep(path[2])) start = 3;  // nor is "X:" or "X:/"
  } else if (is_sep(path[0])) {
    start = 1;  // nor is "/"
  }
  for (size_t i = start; i < path.size(); ++i) {
    if (is_sep(path[i]) && i > start && !is_sep(path[i - 1])) {
      if (i >= LOG_MAX_PATH) return -1;
      out.push_back(path.substr(0, i));
    }
  }
  if (!is_sep(path.back())) {
    if (path.size() >= LOG_MAX_PATH) return -1;
    out.push_back(path);
  }
  return 0;
}

int make_path_dirs(const std::string& path, bool strict, bool create_all) {
  const std::string p = platform::to_slash(path);
  if (is_dir(p)) return strict ? -1 : 0;
  std::vector<std::string> prefixes;
  if (path_prefixes(p, prefixes) != 0) return -1;
  size_t missing = 0;
  for (const std::string& prefix : prefixes)
    if (!is_dir(prefix)) ++missing;
  if (!create_all && missing > 1) return -1;
  for (const std::string& prefix : prefixes) {
    if (is_dir(prefix)) continue;
    if (mkdir(prefix.c_str(), 0755) != 0 && !(errno == EEXIST && is_dir(prefix))) return errno;
  }
  return 0;
}

int list_files(const std::string& folder, const std::string& pattern,
               std::vector<std::string>& out, bool recurse) {
  std::string dir = folder;
  normalize_path_separators(dir, '/');
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  DIR* d = opendir(dir.c_str());
  if (!d) return errno ? errno : ENOENT;
  bool matched = false;
  int rc = 0;
  std::vector<std::string> subfolders;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    matched = true;
    const std::string full = dir + "/" + name;
    if (is_dir(full)) {
      if (recurse) subfolders.push_back(full);
    } else {
      out.push_back(full);
    }
  }
  closedir(d);
  for (const std::string& sub : subfolders) {
    rc = list_files(sub, pattern, out, true);
    if (rc != 0) return rc;
  }
  return matched ? 0 : ENOENT;
}

std::string file_mtime_text(const std::string& path, const char* format) {
  struct stat st;
  if (path.empty() || stat(platform::to_slash(path).c_str(), &st) != 0 || st.st_mtime == 0)
    return std::string();
  struct tm tm;
  localtime_r(&st.st_mtime, &tm);
  char buffer[128];
  if (strftime(buffer, sizeof buffer, format ? format : "%Y-%m-%d %H:%M:%S", &tm) == 0)
    return std::string();
  return buffer;
}

std::string file_version_text(const char* path) {
  struct stat st;
  const std::string p = path ? platform::to_slash(path) : platform::program_path();
  if (stat(p.c_str(), &st) != 0) return std::string();
  return SUITE_VERSION_TEXT;
}
