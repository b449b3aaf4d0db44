#include "platform/registry.h"

#include "platform/paths.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_write_mutex;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> list_dirs(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && is_dir(folder + "/" + name)) out.push_back(name);
  }
  closedir(d);
  return out;
}

// Values keep their first-written spelling; lookups compare lower-cased names.
struct Value {
  std::string name;
  std::string typed;  // "dword:N" or "sz:text"
};
using ValueMap = std::map<std::string, Value>;

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}

ValueMap read_values(const std::string& folder) {
  ValueMap values;
  std::ifstream in(folder + "/values.ini");
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = unescape(line.substr(0, eq));
    values[lower(name)] = Value{name, unescape(line.substr(eq + 1))};
  }
  return values;
}

bool write_values(const std::string& folder, const ValueMap& values) {
  const std::string target = folder + "/values.ini";
  const std::string tmp = target + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return false;
    for (const auto& kv : values) {
      out << escape(kv.second.name) << '=' << escape(kv.second.typed) << '\n';
    }
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string registry_root() {
  const char* dir = std::getenv("FOLIO_REGISTRY_DIR");
  if (dir && *dir) return dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/folio-registry";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/folio-registry";
}

const char* root_key_name(RootKey root) {
  switch (root) {
    case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RootKey::Users: return "HKEY_USERS";
    case RootKey::CurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return "HKEY_CURRENT_USER";
}

std::unique_ptr<RegistryKey> RegistryKey::open(RootKey root, const std::string& subkey, bool create) {
  std::string folder = registry_root() + "/" + root_key_name(root);
  if (create && !make_dirs(folder)) return nullptr;
  if (!is_dir(folder)) return nullptr;
  std::stringstream parts(to_slash(subkey));
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == "." || part == "..") continue;
    std::string match;
    for (const auto& existing : list_dirs(folder))
      if (lower(existing) == lower(part)) match = existing;
    if (match.empty()) {
      if (!create) return nullptr;
      match = part;
      if (mkdir((folder + "/" + match).c_str(), 0755) != 0 && !is_dir(folder + "/" + match))
        return nullptr;
    }
    folder += "/" + match;
  }
  return std::unique_ptr<RegistryKey>(new RegistryKey(folder));
}

bool RegistryKey::get_dword(const std::string& name, uint32_t& out) const {
  const auto values = read_values(folder_);
  const auto it = values.find(lower(name));
  if (it == values.end() || it->second.typed.compare(0, 6, "dword:") != 0) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(it->second.typed.c_str() + 6, &end, 10);
  if (end == it->second.typed.c_str() + 6 || *end != '\0' || v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool RegistryKey::get_string(const std::string& name, std::string& out) const {
  const auto values = read_values(folder_);
  const auto it = values.find(lower(name));
  if (it == values.end() || it->second.typed.compare(0, 3, "sz:") != 0) return false;
  out = it->second.typed.substr(3);
  return true;
}

bool RegistryKey::set_value(const std::string& name, const std::string& typed) {
  // A line splits at its first '=', so names cannot hold one.
  if (name.empty() || name.find('=') != std::string::npos) return false;
  std::lock_guard<std::mutex> lock(g_write_mutex);
  auto values = read_values(folder_);
  auto& slot = values[lower(name)];
  if (slot.name.empty()) slot.name = name;
  slot.typed = typed;
  return write_values(folder_, values);
}

bool RegistryKey::set_dword(const std::string& name, uint32_t value) {
  return set_value(name, "dword:" + std::to_string(value));
}

bool RegistryKey::set_string(const std::string& name, const std::string& value) {
  return set_value(name, "sz:" + value);
}

bool RegistryKey::delete_value(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_write_mutex);
  auto values = read_values(folder_);
  if (values.erase(lower(name)) == 0) return false;
  return write_values(folder_, values);
}

std::vector<std::string> RegistryKey::value_names() const {
  std::vector<std::string> names;
  for (const auto& kv : read_values(folder_)) names.push_back(kv.second.name);
  return names;
}

std::vector<std::string> RegistryKey::subkey_names() const { return list_dirs(folder_); }

}  // namespace platform
