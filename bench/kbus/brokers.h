#pragma once
// Starts each broker of the comparison on a free loopback port in a private
// temporary folder, pinned to the same CPUs, and stops it afterwards.
#include <sys/types.h>

#include <string>
#include <vector>

#include "bench/kbus/wire_clients.h"

namespace kbench {

class BrokerServer {
 public:
  BrokerServer(Kind kind, const std::vector<int>& cpus);
  ~BrokerServer();  // stops the server and removes its folder
  BrokerServer(const BrokerServer&) = delete;
  BrokerServer& operator=(const BrokerServer&) = delete;

  // Starts the server and waits until its port accepts connections.
  bool start();
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Resident set size of the server process in KiB.
  long rssKiB() const;
  const std::string& folder() const { return folder_; }
  // What ran: the program and its version, for the results table.
  std::string describe() const;

 private:
  Kind kind_;
  std::vector<int> cpus_;
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// RSS of a process in KiB (VmRSS), -1 when unreadable.
long processRssKiB(pid_t pid);
// Pins the calling thread (and what it starts afterwards) to the CPUs.
void pinTo(const std::vector<int>& cpus);
// Sets HOME, XDG_*, APPDATA, TMPDIR and FOLIO_REGISTRY_DIR to `folder` (what our bus
// and its client library read to publish and find the broker's port).
void useHome(const std::string& folder);

}  // namespace kbench
