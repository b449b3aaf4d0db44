// Publication of the listening port: key "mq_listen_port" in section "mq" of
// <appdata>/<port ini folder>/vzt.ini, and the DWORD value "mq_listen_port" under
// both configured registry keys. The clients read them before every connect.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "kbus/broker/broker_config.h"
#include "kbus/broker/broker_log.h"
#include "kbus/client/registry.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace kbusd {
namespace {

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool ensureFolder(const std::string& path) {
  struct stat st;
  std::string p = platform::to_slash(path);
  if (::stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return platform::make_dirs(p);
}

bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    int value) {
  const std::string path = platform::to_slash(file);
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  const std::string entry = key + "=" + std::to_string(value);
  bool inSection = false, done = false;
  size_t sectionEnd = lines.size();
  bool sectionFound = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string t = trimmed(lines[i]);
    if (!t.empty() && t.front() == '[' && t.back() == ']') {
      if (inSection) {
        sectionEnd = i;
        break;
      }
      inSection = equalsNoCase(trimmed(t.substr(1, t.size() - 2)), section);
      if (inSection) sectionFound = true;
      continue;
    }
    if (!inSection) continue;
    size_t eq = t.find('=');
    if (eq != std::string::npos && equalsNoCase(trimmed(t.substr(0, eq)), key)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionFound) {
      // Insert after the section's last non-empty line.
      size_t at = sectionEnd;
      while (at > 0 && trimmed(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + static_cast<long>(at), entry);
    } else {
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const auto& l : lines) out << l << "\r\n";
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool GlobalCache::writeIniPort(int port) {
  const std::string folder = platform::appdata_dir() + "/" + platform::to_slash(model_.portIniFolder);
  bool ok = ensureFolder(folder) && writeIniString(folder + "/vzt.ini", "mq", "mq_listen_port", port);
  if (ok) {
    busLogF(kLogInfo, "配置文件'vzt.ini'设置mq监听端口[%1%]正确", port);
  } else {
    busLogF(kLogError, "配置文件'%1%'设置mq监听端口[%2%]不正确，错误原因：%3%", folder + "/vzt.ini",
         port, std::strerror(errno));
  }
  return ok;
}

bool GlobalCache::writeRegistryPort(const std::string& registryPath, int port) {
  std::string subKey = registryPath;
  size_t slash = registryPath.find('\\');
  if (slash != std::string::npos) subKey = registryPath.substr(slash + 1);
  auto key = platform::RegistryKey::open(parseRootKey(registryPath), subKey, true);
  if (!key) {
    busLogF(kLogError, "配置文件[%1%]打开注册表[%2%]不正确，错误码：%3%", model_.configPath,
         registryPath, std::strerror(errno));
    return false;
  }
  if (key->set_dword("mq_listen_port", static_cast<uint32_t>(port))) {
    busLogF(kLogInfo, "配置文件[%1% : %2%]设置端口[%3%]正确", model_.configPath, registryPath, port);
    return true;
  }
  busLogF(kLogError, "配置文件[%1% : %2%]设置端口[%3%]不正确，错误码：%4%", model_.configPath,
       registryPath, port, std::strerror(errno));
  return false;
}

void GlobalCache::publishBrokerPort(int port) {
  writeIniPort(port);
  model_.listenPort = port;
  writeRegistryPort(model_.registryPath1, port);
  writeRegistryPort(model_.registryPath2, port);
}

}  // namespace kbusd
