#pragma once
// The broker's settings: the configuration file "config/config.xml" beside the
// program, read once at start-up into the process-wide settings cache.
#include <cstddef>
#include <string>

namespace kbusd {

struct BrokerConfigModel {
  std::string configPath;     // full path of the file, for log lines
  int acceptorPort = 0;       // fixed listening port (low 16 bits used)
  bool acceptorUse = false;   // true: listen on acceptorPort; false: dynamic port
  std::string portIniFolder;  // folder name of "vzt.ini" below the appdata folder
  int listenPort = 0;         // the port actually listened on
  std::string loginUsername;  // the account every client must present
  std::string loginPassword;
  std::string mutexName;      // suffix of the single-instance lock name
  std::string registryPath1;  // registry keys that receive the port
  std::string registryPath2;
  int logPrint = 8;  // log threshold
  int logReport = 0;
  // Optional <limits> element: bounds on what the broker keeps per client and topic.
  std::size_t sendQueueLimit = 10000;  // frames waiting for one subscriber
  std::size_t retainedLimit = 1000;    // retained frames of one persistent topic
};

// Reads the file; 0, 9 (missing) or 10 (malformed or incomplete). Failures are logged.
int readBrokerConfig(const std::string& path, BrokerConfigModel& out);

// The broker's process-wide settings. Filled by load() and publishBrokerPort() on
// the main thread before any worker starts; read-only afterwards.
class GlobalCache {
 public:
  static GlobalCache* instance();

  // Reads "config/config.xml" beside the program; 0, 9 or 10.
  int load();
  // Same with an explicit file (tests).
  int loadFrom(const std::string& path);

  // Writes the port to the INI file, stores it, then writes both registry keys.
  // A failing step is logged and does not stop the others.
  void publishBrokerPort(int port);
  bool writeIniPort(int port);
  bool writeRegistryPort(const std::string& registryPath, int port);

  std::string configPath() const { return model_.configPath; }
  int acceptorPort() const { return model_.acceptorPort; }
  bool acceptorUse() const { return model_.acceptorUse; }
  std::string portIniFolder() const { return model_.portIniFolder; }
  int listenPort() const { return model_.listenPort; }
  std::string loginUsername() const { return model_.loginUsername; }
  std::string loginPassword() const { return model_.loginPassword; }
  std::string mutexName() const { return model_.mutexName; }
  std::string registryPath1() const { return model_.registryPath1; }
  std::string registryPath2() const { return model_.registryPath2; }
  int logPrint() const { return model_.logPrint; }
  int logReport() const { return model_.logReport; }
  std::size_t sendQueueLimit() const { return model_.sendQueueLimit; }
  std::size_t retainedLimit() const { return model_.retainedLimit; }

 private:
  BrokerConfigModel model_;
};

// Sets key=value (decimal) in [section] of an INI file, keeping its other lines;
// the file is replaced atomically. True when the file was written.
bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    int value);
// Creates the folder with its missing parents unless something exists at the path.
// True when a folder is there afterwards.
bool ensureFolder(const std::string& path);

}  // namespace kbusd
