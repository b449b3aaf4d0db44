#include "test_env.h"

#include "platform/registry.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kbustest {

const char* const kRegistryPath1 = "HKEY_CURRENT_USER\\Software\\FolioTest\\Bus";
const char* const kRegistryPath2 = "HKEY_LOCAL_MACHINE\\Software\\FolioTest\\Bus";

const std::string& root() {
  static const std::string dir = [] {
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string templ = base + "/kbus-test-XXXXXX";
    if (!::mkdtemp(&templ[0])) throw std::runtime_error("mkdtemp failed");
    for (const char* var : {"HOME", "APPDATA", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
      ::setenv(var, templ.c_str(), 1);
    ::setenv("FOLIO_REGISTRY_DIR", (templ + "/registry").c_str(), 1);
    return templ;
  }();
  return dir;
}

std::string writeFile(const std::string& name, const std::string& content) {
  const std::string path = root() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  return path;
}

std::string configXml(const std::string& appExit, const std::string& clientId, const std::string& keepAlive,
                      const std::string& serverPort) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- bus client settings -->\n"
      "<sdk><name>kbus</name><version> 1.0 </version></sdk>\n"
      "<port><ini>FolioTest</ini></port>\n"
      "<connector><serverAddr>127.0.0.1</serverAddr><serverPort>" + serverPort + "</serverPort></connector>\n"
      "<login><username>user</username><password>secret</password><clientId>" + clientId + "</clientId></login>\n";
  if (!appExit.empty()) xml += "<appExit><value>" + appExit + "</value></appExit>\n";
  xml += std::string("<registry><path1>") + kRegistryPath1 + "</path1><path2>" + kRegistryPath2 +
         "</path2></registry>\n"
         "<keep_alive><value>" + keepAlive + "</value></keep_alive>\n"
         "<log><print>8</print><report>0</report></log>\n";
  return xml;
}

void publishPort(int port) {
  root();
  auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "Software\\FolioTest\\Bus", true);
  if (!key) throw std::runtime_error("registry key");
  if (port < 0) key->delete_value("mq_listen_port");
  else key->set_dword("mq_listen_port", static_cast<uint32_t>(port));
}

}  // namespace kbustest
