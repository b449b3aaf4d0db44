// Start-up of the broker: crash filter and log, configuration, single instance,
// listening socket and port publication, the three workers, and the event loop on
// the main thread. SIGINT and SIGTERM end the loop; the workers are then stopped.
#include "kbus/broker/startup.h"

#include <csignal>
#include <exception>
#include <memory>

#include <boost/asio/signal_set.hpp>

#include "kbus/broker/acceptor.h"
#include "kbus/broker/broker_config.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/reply_guard.h"
#include "kbus/broker/stream_workers.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/crash_filter.h"
#include "kbus/net/proactor.h"
#include "platform/named_lock.h"

namespace kbusd {
namespace {

void stopWorkers() {
  KBReplyMsgGuard::instance()->stop();
  KBInputstreamHandler::instance()->stop();
  KBOutputstreamHandler::instance()->stop();
}

}  // namespace

int brokerMain() {
  installCrashHandler(getModuleBaseName());
  setBusLogTag(kServerLogTag);
  configureBusLog(8);

  GlobalCache* cache = GlobalCache::instance();
  int rc = cache->load();
  if (rc != KBUS_OK) {
    busLogF(kLogError, "%1%", getErrorText(rc));
    busLogClose();
    return rc;
  }
  busLogClose();
  configureBusLog(cache->logPrint());
  setBusLogThreshold(cache->logPrint());
  setBusLogReport(cache->logReport());
  KBTopicManager::instance()->setRetainedLimit(cache->retainedLimit());

  // One broker per user session: a lock named after the program file and the
  // configured suffix, released by the system when the process ends.
  platform::NamedLock instanceLock("Global\\" + getModuleName() + cache->mutexName());
  if (!instanceLock.held()) {
    if (instanceLock.already_exists()) {
      busLog(kLogInfo, "消息服务器已经启动过了，无需再次启动");
      platform::say_already_running(getModuleName(), instanceLock);
    } else {
      busLogF(kLogError, "无法创建单实例锁'%1%'，消息服务器不启动",
              platform::NamedLock::lock_path("Global\\" + getModuleName() + cache->mutexName()));
    }
    return KBUS_OK;
  }
  busLog(kLogInfo, "└(^o^)┘消息服务器启动了~~~~~");

  kbnet::Proactor* proactor = nullptr;
  try {
    proactor = &kbnet::Proactor::instance();
  } catch (const std::exception& e) {
    busLogF(kLogError, "ACE通讯库初始化失败，失败原因：%1%", e.what());
    return KBUS_ERR_ACE_INIT;
  }

  // Ending signals are taken over before the port is published, so that whoever
  // sees the port can end the broker in order.
  boost::asio::signal_set signals(proactor->context(), SIGINT, SIGTERM);
  signals.async_wait([proactor](const boost::system::error_code& ec, int signal) {
    if (ec) return;
    busLogF(kLogInfo, "收到信号%1%，消息服务器退出", signal);
    proactor->end_event_loop();
  });

  KBAcceptor* acceptor = KBAcceptor::instance();
  rc = acceptor->open();
  if (rc != KBUS_OK) {
    busLogF(kLogError, "消息服务器侦听端口%1%失败，失败原因：%2%", acceptor->port(), getErrorText(rc));
    return rc;
  }
  busLogF(kLogInfo, "开始侦听端口%1%", acceptor->port());

  try {
    KBReplyMsgGuard::instance()->start();
    KBInputstreamHandler::instance()->start();
    KBOutputstreamHandler::instance()->start();
  } catch (const std::exception& e) {
    busLogF(kLogError, "启动消息服务器失败，失败原因：%1%", e.what());
    acceptor->close();
    stopWorkers();
    return KBUS_ERR_START_SERVER;
  }

  busLog(kLogInfo, "启动消息循环线程");
  std::string error;
  int loop = proactor->run_event_loop(&error);
  acceptor->close();
  stopWorkers();
  if (loop == -1) {
    busLogF(kLogError, "启动消息服务器失败，失败原因：%1%", error);
    return KBUS_ERR_START_SERVER;
  }
  busLog(kLogInfo, "消息服务器已退出");
  busLogClose();
  return KBUS_OK;
}

}  // namespace kbusd
