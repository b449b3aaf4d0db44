// The login check of a connection's first frame: a register frame (type 1 on
// "T000") whose body names the broker's account and a non-empty client id.
#include "kbus/broker/broker_config.h"
#include "kbus/broker/broker_frames.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/connection.h"
#include "kbus/broker/control_requests.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void sendLoginAck(KBConnection& connection, const std::string& msgId, const std::string& destId,
                  int result, const std::string& desc) {
  connection.send(createBrokerAck(kControlTopic, msgId, kFrameLogin + 1000, destId, result, desc));
}

int handleLogin(KBConnection& connection, const std::string& text) {
  const int sock = connection.socket();
  KBUS::kbus_requestMsg frame;
  if (KBUS::kbus_requestMsg::toMsg(text, frame) != KBUS_OK || frame.getMsgType() != kFrameLogin ||
      frame.getTopic() != kControlTopic) {
    busLogF(kLogError, "(%1% : )注册消息格式不合法：%2%", sock, text);
    sendLoginAck(connection, KBUS::kbus_msg::createMsgId(), "unknown_client", KBUS_ERR_MSG_FORMAT,
                 "注册消息格式不合法");
    return KBUS_ERR_MSG_FORMAT;
  }
  KBUS::__LoginMsg__ login;
  if (!login.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : )注册消息格式不合法：%2%", sock, frame.toLogString());
    sendLoginAck(connection, frame.getMsgId(), "unknown_client", KBUS_ERR_MSG_FORMAT,
                 "注册消息格式不合法");
    return KBUS_ERR_MSG_FORMAT;
  }
  const std::string source = utf8ToAnsi(login.msghead().sourceid());
  GlobalCache* cache = GlobalCache::instance();
  if (utf8ToAnsi(login.username()) != cache->loginUsername() ||
      utf8ToAnsi(login.password()) != cache->loginPassword()) {
    busLogF(kLogError, "(%1% : )注册消息中用户名或密码不正确：%2%", sock, frame.toLogString());
    sendLoginAck(connection, frame.getMsgId(), source, KBUS_ERR_BAD_CREDENTIALS,
                 "注册消息中用户名或密码不正确");
    return KBUS_ERR_BAD_CREDENTIALS;
  }
  std::string clientId = utf8ToAnsi(login.clientid());
  trim(clientId);
  if (clientId.empty()) {
    busLogF(kLogError, "(%1% : )注册消息中客户端标识不合法：%2%", sock, frame.toLogString());
    sendLoginAck(connection, frame.getMsgId(), source, KBUS_ERR_EMPTY_CLIENT_ID,
                 "注册消息中客户端标识不合法");
    return KBUS_ERR_EMPTY_CLIENT_ID;
  }
  connection.setClientId(clientId);
  busLogF(kLogInfo, "(%1% : %2%)注册成功", sock, clientId);
  sendLoginAck(connection, frame.getMsgId(), source, KBUS_OK, "注册成功");
  return KBUS_OK;
}

}  // namespace kbusd
