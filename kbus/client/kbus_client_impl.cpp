#include "kbus/client/kbus_client_impl.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/connection.h"
#include "kbus/client/connector.h"
#include "kbus/client/engine.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/msg_generator.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"

namespace KBUS {

namespace {
std::shared_ptr<kbus_client_impl>& implSlot() {
  static auto* slot = new std::shared_ptr<kbus_client_impl>();
  return *slot;
}
}  // namespace

std::shared_ptr<kbus_client_impl> kbus_client_impl::current() {
  return std::atomic_load(&implSlot());
}

void kbus_client_impl::replace(std::shared_ptr<kbus_client_impl> impl) {
  std::atomic_store(&implSlot(), std::move(impl));
}

kbus_client_impl::kbus_client_impl(const std::string& configPath, kbus_callback* callback)
    : configPath_(configPath), callback_(callback) {}

int kbus_client_impl::init() { return KBEngine::instance().init(configPath_, callback_); }

int kbus_client_impl::login() {
  KBConnector::instance().cancelRetries();  // this attempt replaces any pending retry
  return KBEngine::instance().connect();
}

int kbus_client_impl::login(const std::string& serverAddr, int port, const std::string& loginName,
                            const std::string& loginPassword, const std::string& clientId) {
  return KBEngine::instance().login(serverAddr, port, loginName, loginPassword, clientId);
}

std::shared_ptr<KBConnection> kbus_client_impl::connectedConnection() {
  if (!GlobalCache::instance().statusIs(KBUS_CONNECTED)) return nullptr;
  std::shared_ptr<KBSession> session = KBSessionManager::instance().current();
  if (!session) return nullptr;
  std::shared_ptr<KBConnection> connection = session->connection();
  if (!connection || connection->isClosed()) return nullptr;
  return connection;
}

int kbus_client_impl::logout() {
  const std::string id = GlobalCache::instance().clientId();
  busLogF(kLogInfo, "(-- : %1%)登出", id);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogInfo, "(-- : %1%)登出失败，原因是连接还未建立", id);
    return KBUS_ERR_NOT_CONNECTED;
  }
  GlobalCache::instance().setLogoutFlag(true);
  KBConnector::instance().cancelRetries();
  connection->sendLogoutMsg();
  return KBUS_OK;
}

int kbus_client_impl::subscribe(const std::string& topic, bool persistent) {
  const std::string id = GlobalCache::instance().clientId();
  kbus_requestMsg frame = msgGenerator::createSubscribeMsg(id, topic, persistent);
  busLogF(kLogInfo, "(-- : %1%)订阅主题'%2%'", id, topic);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)订阅主题'%2%'失败，原因是连接还未建立", id, topic);
    return KBUS_ERR_NOT_CONNECTED;
  }
  KBReplyMsgGuard::instance().add(frame);
  return connection->send(frame);
}

int kbus_client_impl::subscribe_user_online_offline_info() { return subscribe(kHeartbeatTopic, false); }

int kbus_client_impl::unsubscribe(const std::string& topic) {
  const std::string id = GlobalCache::instance().clientId();
  kbus_requestMsg frame = msgGenerator::createUnsubscribeMsg(id, topic);
  busLogF(kLogInfo, "(-- : %1%)取消订阅主题'%2%'", id, topic);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)取消订阅主题'%2%'失败，原因是连接还未建立", id, topic);
    return KBUS_ERR_NOT_CONNECTED;
  }
  KBReplyMsgGuard::instance().add(frame);
  return connection->send(frame);
}

int kbus_client_impl::publish(const kbus_requestMsg& msg) {
  const std::string id = GlobalCache::instance().clientId();
  // The copy that goes on the wire: never acknowledged, with its true length.
  kbus_requestMsg frame(msg);
  frame.setReply(0);
  frame.setTopicLen(static_cast<int>(frame.getTopic().size()));
  frame.setMsgLen(kFrameHeaderLen + static_cast<int>(frame.getTopic().size() + frame.getMsgBody().size()));
  busLogF(kLogInfo, "(-- : %1%)发送消息%2%", id, frame.toLogString());
  if (!frame.isWritable() || (msg.getReply() != 0 && msg.getReply() != 1)) {
    busLogF(kLogError, "(-- : %1%)发送消息%2%失败，原因是%3%", id, frame.toLogString(),
            getErrorText(KBUS_ERR_MSG_FORMAT));
    return KBUS_ERR_MSG_FORMAT;
  }
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)发送消息%2%失败，原因是连接还未建立", id, frame.toLogString());
    return KBUS_ERR_NOT_CONNECTED;
  }
  return connection->send(frame);
}

int kbus_client_impl::getPersistentTopicMsgs(const std::string& topic) {
  const std::string id = GlobalCache::instance().clientId();
  kbus_requestMsg frame = msgGenerator::createRequestPersistentTopicMsg(id, topic);
  busLogF(kLogInfo, "(-- : %1%)获取持久化主题信息", id);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)获取持久化主题信息失败，原因是连接还未建立", id);
    return KBUS_ERR_NOT_CONNECTED;
  }
  return connection->send(frame);
}

int kbus_client_impl::getOnlineUsers() {
  const std::string id = GlobalCache::instance().clientId();
  kbus_requestMsg frame = msgGenerator::createRequestOnlineUsersMsg(id);
  busLogF(kLogInfo, "(-- : %1%)获取在线用户", id);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)获取在线用户失败，原因是连接还未建立", id);
    return KBUS_ERR_NOT_CONNECTED;
  }
  KBReplyMsgGuard::instance().add(frame);
  return connection->send(frame);
}

void kbus_client_impl::postAppExitMsg(int exitCode) {
  const std::string id = GlobalCache::instance().clientId();
  kbus_requestMsg frame = msgGenerator::createAppExitMsg(id, exitCode);
  busLogF(kLogInfo, "(-- : %1%)发送应用退出信息", id);
  std::shared_ptr<KBConnection> connection = connectedConnection();
  if (!connection) {
    busLogF(kLogWarn, "(-- : %1%)发送应用退出信息失败，原因是连接还未建立", id);
    return;
  }
  connection->send(frame);
}

int kbus_client_impl::fini() {
  KBEngine::instance().fini();
  return KBUS_OK;
}

kbus_configModel kbus_client_impl::getConfigModel() {
  ConfigModel config = GlobalCache::instance().configuration();
  getBrokerPort(config);
  kbus_configModel model;
  model.setSdkName(config.sdkName);
  model.setSdkVersion(config.sdkVersion);
  model.setServerAddr(config.serverAddr);
  model.setServerPort(config.brokerPort);
  model.setLoginName(config.loginName);
  model.setLoginPassword(config.loginPassword);
  model.setClientId(config.clientId);
  return model;
}

KBUS_ConnectionStatus kbus_client_impl::getCurrentConnectStatus() {
  return GlobalCache::instance().statusIs(KBUS_CONNECTED) ? KBUS_CONNECTED : KBUS_NOT_CONNECTED;
}

}  // namespace KBUS
