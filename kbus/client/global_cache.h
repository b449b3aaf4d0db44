#pragma once
// The client library's process-wide state: configuration, host callback, connection
// status and logout flag. The configuration is read and replaced under a lock and
// handed out as copies; the callback, status and flag are atomic.
#include "kbus/client/config_model.h"
#include "kbus/client/notifier.h"

#include <atomic>
#include <mutex>
#include <string>

namespace KBUS {

class kbus_callback;

class GlobalCache {
 public:
  static GlobalCache& instance();

  // Reads the configuration file once per client (a second init keeps what was
  // read); 0 or the reader's code.
  int init(const std::string& path);
  bool isParsed() const { return parsed_.load(); }
  // The client is finished: the next init reads its file again (the copy read last
  // is still handed out until then).
  void forgetConfiguration() { parsed_.store(false); }
  // A copy of the configuration; reads the file first when that has not happened.
  ConfigModel configuration(const std::string& path = std::string());
  void setConfiguration(const ConfigModel& config);
  // What login with arguments stores.
  void setLogin(const std::string& serverAddr, int port, const std::string& loginName,
                const std::string& loginPassword, const std::string& clientId);
  std::string clientId();
  int appExitMode();

  void setCallback(kbus_callback* callback) { callback_.store(callback); }
  kbus_callback* callback() const { return callback_.load(); }

  void setStatus(int status) { status_.store(status); }
  int status() const { return status_.load(); }
  bool statusIs(int value) const { return status_.load() == value; }

  void setLogoutFlag(bool on) { logout_.store(on); }
  bool isLoggingOut() const { return logout_.load(); }

 private:
  GlobalCache() = default;
  std::mutex initMutex_;
  mutable std::mutex configMutex_;
  std::atomic<bool> parsed_{false};
  ConfigModel config_;
  std::atomic<kbus_callback*> callback_{nullptr};
  std::atomic<int> status_{0};
  std::atomic<bool> logout_{false};
};

// Counts keep-alives without an answer; the dispatcher resets it on each answer.
class KBKeepAliveManager : public SemaphoreNotifier {
 public:
  static KBKeepAliveManager& instance();
  void reset() { counter_.store(0); }
  int counter() const { return counter_.load(); }

 private:
  std::atomic<int> counter_{0};
};

}  // namespace KBUS
