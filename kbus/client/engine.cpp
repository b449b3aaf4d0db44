#include "kbus/client/engine.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/connection.h"
#include "kbus/client/connector.h"
#include "kbus/client/crash_filter.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "kbus/client/text_helpers.h"
#include "kbus/net/proactor.h"
#include "platform/thread.h"

#include <chrono>
#include <exception>

namespace KBUS {

KBEngine& KBEngine::instance() {
  static KBEngine* engine = new KBEngine();
  return *engine;
}

int KBEngine::init(const std::string& configPath, kbus_callback* callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  installCrashHandler(getModuleBaseName());
  setBusLogTag(kClientLogTag);
  configureBusLog(8);
  GlobalCache& cache = GlobalCache::instance();
  cache.setCallback(callback);
  int result = cache.init(configPath);
  if (result != KBUS_OK) {
    busLog(kLogError, getErrorText(result));
    busLogClose();
    return result;
  }
  const ConfigModel config = cache.configuration();
  busLogClose();
  configureBusLog(config.logPrintLevel);
  setBusLogThreshold(config.logPrintLevel);
  setBusLogReport(config.logReportLevel);
  busLogF(kLogInfo, "启动SDK客户端（%1% : %2%）", config.sdkName, config.sdkVersion);

  if (running_.load()) return KBUS_OK;  // a second init only stores the new callback

  try {
    (void)kbnet::Proactor::instance();
  } catch (const std::exception& e) {
    busLogF(kLogError, "ACE通讯库初始化失败，失败原因：%1%", e.what());
    return KBUS_ERR_ACE_INIT;
  }
  if (KBConnector::instance().open() != KBUS_OK) {
    busLog(kLogError, "ACE通讯库打开异步连接器失败，失败原因：open");
    return KBUS_ERR_OPEN_CONNECTOR;
  }
  KBReplyMsgGuard::instance().start();
  KBSessionManager::instance().open();
  busLog(kLogInfo, "启动消息循环线程");
  if (ioThread_.joinable()) ioThread_.join();  // the loop of an earlier init has ended
  kbnet::Proactor::instance().prepare_run();
  running_.store(true);
  ioThread_ = platform::start_thread([this] { runEventLoop(); });
  return KBUS_OK;
}

void KBEngine::runEventLoop() {
  ioThreadId_.store(std::this_thread::get_id());
  std::string error;
  if (kbnet::Proactor::instance().run_event_loop(&error) != 0) {
    busLogF(kLogError, "启动消息客户端失败，失败原因：%1%", error);
    // Nothing is read or written any more: the client is not connected.
    GlobalCache::instance().setStatus(0);
  }
  busLog(kLogInfo, "结束消息循环线程");
  ioThreadId_.store(std::thread::id());
}

int KBEngine::login(const std::string& serverAddr, int port, const std::string& loginName,
                    const std::string& loginPassword, const std::string& clientId) {
  GlobalCache& cache = GlobalCache::instance();
  cache.setLogin(serverAddr, port, loginName, loginPassword, clientId);
  cache.setLogoutFlag(false);
  KBConnector::instance().cancelRetries();
  return connect();
}

int KBEngine::connect() {
  ConfigModel config = GlobalCache::instance().configuration();
  const int port = getBrokerPort(config);
  busLogF(kLogInfo, "开始连接消息服务器（%1% : %2%）", config.serverAddr, port);
  GlobalCache::instance().setLogoutFlag(false);
  if (port < 1 || port > 65535) {
    // No usable port published (yet): a failed attempt, tried again after the back-off.
    busLogF(kLogError, "连接消息服务器（%1% : %2%）失败，失败原因：%3%", config.serverAddr, port,
            getErrorText(KBUS_ERR_CONNECT));
    KBConnector::instance().retryWithDiscovery();
    return KBUS_OK;
  }
  int result = KBConnector::instance().connect(config.serverAddr, port);
  if (result != KBUS_OK) {
    busLogF(kLogError, "连接消息服务器（%1% : %2%）失败，失败原因：%3%", config.serverAddr, port,
            getErrorText(result));
  }
  return result;
}

void KBEngine::fini() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A finished client leaves no connection behind that could still report or
  // reconnect: a client set up later in the process starts from nothing.
  GlobalCache& cache = GlobalCache::instance();
  cache.setLogoutFlag(true);
  KBConnector::instance().cancelRetries();
  if (std::shared_ptr<KBSession> session = KBSessionManager::instance().current())
    if (std::shared_ptr<KBConnection> connection = session->connection()) connection->end();
  cache.setStatus(0);
  cache.forgetConfiguration();
  KBReplyMsgGuard& guard = KBReplyMsgGuard::instance();
  KBSessionManager& sessions = KBSessionManager::instance();
  guard.stop();
  sessions.stop();
  const bool onSessionThread = sessions.isSessionThread();
  for (int i = 0; i < 500; ++i) {  // about 5 s at most
    bool guardDone = guard.workerEnded();
    bool sessionsDone = sessions.isStopped() || onSessionThread;
    if (guardDone && sessionsDone) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  guard.release();
  sessions.release();
  if (running_.exchange(false)) {
    kbnet::Proactor::instance().end_event_loop();
    if (ioThread_.joinable()) {
      if (ioThreadId_.load() == std::this_thread::get_id()) ioThread_.detach();
      else ioThread_.join();
    }
  }
}

}  // namespace KBUS
