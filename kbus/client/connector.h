#pragma once
// The client's connector: starts connects to the broker and retries failed attempts
// with a capped exponential back-off (reset once a login succeeds), never in a
// tight loop. Retries stop while the logout flag is set.
#include "kbus/net/connector.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace KBUS {

class KBConnector : public kbnet::AsynchConnector {
 public:
  static constexpr int64_t kFirstRetryMs = 100;
  static constexpr int64_t kMaxRetryMs = 5000;

  static KBConnector& instance();

  // 0, or 18 when the connector cannot be opened.
  int open();
  // Stores address and port and starts a connect; 0, or 19 when it cannot start.
  int connect(const std::string& address, int port);
  // A new attempt with the stored address and port after the back-off delay.
  void reconnect();
  // A new attempt with a fresh port lookup after the back-off delay.
  void retryWithDiscovery();
  // Called when a login succeeded: the next failure retries after the first delay.
  void resetBackoff();
  // Forgets scheduled retries (a new login by the host, logout, shutdown).
  void cancelRetries();
  int attempts();
  int64_t nextDelayMs();

 protected:
  void handle_connect(const kbnet::ConnectResult& result) override;
  std::shared_ptr<kbnet::ServiceHandler> make_handler() override;

 private:
  KBConnector() = default;
  void schedule(bool discover);

  std::mutex mutex_;
  std::string address_;
  uint16_t port_ = 0;
  int attempts_ = 0;
  int64_t delayMs_ = kFirstRetryMs;
  std::atomic<uint64_t> generation_{0};
};

}  // namespace KBUS
