#include "kbus/client/connector.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/connection.h"
#include "kbus/client/engine.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/global_cache.h"

#include <algorithm>

namespace KBUS {

KBConnector& KBConnector::instance() {
  static KBConnector* connector = new KBConnector();
  return *connector;
}

int KBConnector::open() {
  return kbnet::AsynchConnector::open() == 0 ? KBUS_OK : KBUS_ERR_OPEN_CONNECTOR;
}

int KBConnector::connect(const std::string& address, int port) {
  int attempt = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    address_ = address;
    port_ = static_cast<uint16_t>(port);
    attempt = ++attempts_;
  }
  busLogF(kLogInfo, "第%1%次开始连接消息服务器【%2% ：%3%】", attempt, address, port);
  if (port < 1 || port > 65535) return KBUS_ERR_CONNECT;
  std::string error;
  if (kbnet::AsynchConnector::connect(address, static_cast<uint16_t>(port), &error) != 0) {
    cancel();
    return KBUS_ERR_CONNECT;
  }
  return KBUS_OK;
}

int KBConnector::attempts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return attempts_;
}

int64_t KBConnector::nextDelayMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return delayMs_;
}

void KBConnector::resetBackoff() {
  std::lock_guard<std::mutex> lock(mutex_);
  delayMs_ = kFirstRetryMs;
}

void KBConnector::cancelRetries() {
  generation_.fetch_add(1);
  resetBackoff();
}

void KBConnector::schedule(bool discover) {
  if (GlobalCache::instance().isLoggingOut()) return;
  const uint64_t generation = generation_.load();
  int64_t delay = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delay = delayMs_;
    delayMs_ = std::min(delayMs_ * 2, kMaxRetryMs);
  }
  proactor().schedule(delay, [this, discover, generation] {
    if (GlobalCache::instance().isLoggingOut() || generation != generation_.load()) return;
    int result = KBUS_OK;
    if (discover) {
      result = KBEngine::instance().connect();
    } else {
      std::string address;
      int port = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        address = address_;
        port = port_;
      }
      result = connect(address, port);
      if (result != KBUS_OK)
        busLogF(kLogError, "连接消息服务器（%1% : %2%）失败，失败原因：%3%", address, port, getErrorText(result));
    }
    // An attempt that could not even start is retried like a failed connect.
    if (result != KBUS_OK) schedule(true);
  });
}

void KBConnector::reconnect() { schedule(false); }

void KBConnector::retryWithDiscovery() { schedule(true); }

void KBConnector::handle_connect(const kbnet::ConnectResult& result) {
  if (result.success()) {
    kbnet::AsynchConnector::handle_connect(result);
    return;
  }
  if (result.error == boost::asio::error::operation_aborted) return;  // cancelled
  busLogF(kLogError, "连接消息服务器失败，错误号：%1%", result.error.value());
  retryWithDiscovery();
}

std::shared_ptr<kbnet::ServiceHandler> KBConnector::make_handler() {
  return std::make_shared<KBConnection>(GlobalCache::instance().clientId());
}

}  // namespace KBUS
