#pragma once
// The client's configuration (an XML file handed over by the host) and the lookup of
// the broker's published port (registry value "mq_listen_port", then "vzt.ini").
#include <cstdint>
#include <string>

namespace KBUS {

struct ConfigModel {
  std::string configFilePath;
  std::string sdkName;
  std::string sdkVersion;
  std::string serverAddr;
  uint16_t serverPort = 0;
  uint16_t brokerPort = 0;
  std::string portIniFolder;
  std::string loginName;
  std::string loginPassword;
  std::string clientId;
  int appExitMode = 0;  // 0 off; 1, 2, 3 the application-exit modes
  std::string registryPath1;
  std::string registryPath2;
  int keepAliveInterval = 5;
  int logPrintLevel = 8;
  int logReportLevel = 0;
};

class ConfigModelService {
 public:
  explicit ConfigModelService(const std::string& path);
  // 0, 9 (file missing) or 10 (malformed or missing value).
  int parse();
  const ConfigModel& model() const { return model_; }

 private:
  std::string path_;
  bool parsed_ = false;
  ConfigModel model_;
};

// The broker's published port (0..65535), or -1 when none is published. Writes
// `brokerPort` of the model.
int getBrokerPort(ConfigModel& config);
// The INI file that carries the port: <appdata>/<portIniFolder>/vzt.ini.
std::string portIniPath(const ConfigModel& config);

}  // namespace KBUS
