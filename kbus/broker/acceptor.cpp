#include "kbus/broker/acceptor.h"

#include "kbus/broker/broker_config.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/connection.h"

namespace kbusd {

KBAcceptor* KBAcceptor::instance() {
  static KBAcceptor acceptor;
  return &acceptor;
}

int KBAcceptor::open() {
  GlobalCache* cache = GlobalCache::instance();
  if (cache->acceptorUse()) {
    port_ = cache->acceptorPort();
    busLogF(kLogInfo, "启用固定端口机制，固定端口：%1%", port_);
  } else {
    port_ = 0;
    busLog(kLogInfo, "启用动态端口机制");
  }
  std::string error;
  const uint16_t requested = static_cast<uint16_t>(port_ & 0xffff);
  int rc = kbnet::AsynchAcceptor::open(kListenAddress, requested, true, SOMAXCONN, &error);
  if (rc != 0) {
    busLogF(kLogError, "打开侦听端口%1%失败，错误码：%2%", requested, error);
    return KBUS_ERR_OPEN_ACCEPTOR;
  }
  const uint16_t bound = local_port();
  if (bound == 0) {
    busLogF(kLogError, "获取侦听端口失败, 错误码：%1%", "no local port");
    return KBUS_ERR_OPEN_ACCEPTOR;
  }
  port_ = bound;
  cache->publishBrokerPort(port_);
  return KBUS_OK;
}

void KBAcceptor::handle_accept(const kbnet::AcceptResult& result) {
  if (!result.success()) {
    if (result.error == boost::asio::error::connection_refused) {
      busLog(kLogError, "MQ服务器无法再接收新的客户端连接：目标计算机积极拒绝,无法连接");
    } else {
      busLogF(kLogError, "MQ服务器无法再接收新的客户端连接，错误码：%1%", result.error.message());
    }
  }
  kbnet::AsynchAcceptor::handle_accept(result);
}

std::shared_ptr<kbnet::ServiceHandler> KBAcceptor::make_handler() {
  return std::make_shared<KBConnection>();
}

}  // namespace kbusd
