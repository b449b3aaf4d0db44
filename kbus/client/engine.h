#pragma once
// Start-up, connect and shutdown of the client library.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace KBUS {

class kbus_callback;

class KBEngine {
 public:
  static KBEngine& instance();

  int init(const std::string& configPath, kbus_callback* callback);
  int login(const std::string& serverAddr, int port, const std::string& loginName,
            const std::string& loginPassword, const std::string& clientId);
  // Connects with the configured address and the published port. 0 when the
  // attempt started or a retry is scheduled (no port published yet), 19 when the
  // connect could not be started.
  int connect();
  // Stops the reply guard and the session thread (waiting at most about 5 s) and
  // ends the I/O loop. Safe to call from a library thread.
  void fini();
  bool isRunning() const { return running_.load(); }

 private:
  KBEngine() = default;
  void runEventLoop();

  std::mutex mutex_;
  std::atomic<bool> running_{false};
  std::thread ioThread_;
  std::atomic<std::thread::id> ioThreadId_{};
};

}  // namespace KBUS
