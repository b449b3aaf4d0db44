#pragma once
// Test support: a kbusd process started from a copy of the program in a folder of a
// private home (TempHome), with its own configuration, registry, INI folder, lock
// folder and a dynamic port on 127.0.0.1.
#include <sys/types.h>

#include <string>

#include "testsupport/temp_home.h"

namespace kbusd_test {

inline constexpr const char* kUser = "tester";
inline constexpr const char* kPassword = "secret";
inline constexpr const char* kRegistryPath1 = "HKEY_CURRENT_USER\\Software\\FolioTest\\kbus";
inline constexpr const char* kRegistryPath2 = "HKEY_LOCAL_MACHINE\\Software\\FolioTest\\kbus";
inline constexpr const char* kIniFolder = "foliotest";

struct BrokerOptions {
  bool fixedPort = false;
  int port = 0;
  std::string mutexName = "_test";
  int logPrint = 8;
  std::string limitsXml;  // e.g. "<limits><sendQueue>50</sendQueue></limits>"
  // Where it publishes its port: the two registry paths and the INI folder (a client
  // configured with the defaults finds it only here).
  std::string registryPath1 = kRegistryPath1;
  std::string registryPath2 = kRegistryPath2;
  std::string iniFolder = kIniFolder;
};

// The configuration text for the options.
std::string brokerConfigXml(const BrokerOptions& options);

class BrokerProcess {
 public:
  // `folder`: where the program copy and its config/ live (created when missing).
  explicit BrokerProcess(const std::string& folder);
  ~BrokerProcess();

  // Writes config/config.xml (unless `configText` is null: no file at all).
  void writeConfig(const char* configText);
  // Starts the program; returns false when it could not be started.
  bool spawn();
  // spawn() after writing the options' configuration, then waits until the port is
  // published in the options' registry. False when the broker exited or timed out instead.
  bool start(const BrokerOptions& options = BrokerOptions());
  // Waits for the process to end on its own; its exit code, or -1 on time-out.
  int waitExit(int timeoutMs = 10000);
  // SIGTERM, then the exit code (-1 when it had to be killed).
  int stop();
  bool running();

  int port() const { return port_; }
  std::string logText() const;  // the broker's log file
  pid_t pid() const { return pid_; }

 private:
  std::string folder_;
  std::string program_;
  pid_t pid_ = -1;
  int port_ = -1;
};

// The port published under a registry path, -1 when none.
int publishedRegistryPort(const std::string& registryPath);

}  // namespace kbusd_test
