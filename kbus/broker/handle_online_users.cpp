// Online-users request (type 5): answered with the list frame (type 1005) of every
// client that is online, the requester included.
#include "kbus/broker/broker_frames.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleRequestOnlineUsers(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  KBUS::__RequestOnlineUsersMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)获取在线用户消息格式不合法：%3%", session.socket(),
            session.clientId(), frame.toLogString());
    sendAck(session, kControlTopic, frame.getMsgId(), kFrameOnlineUsersAck, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "获取在线用户消息格式不合法");
    return;
  }
  const std::vector<std::string> ids = KBClientManager::instance()->getOnlineClientIds();
  std::string listed;
  for (const auto& id : ids) listed += id + "#";
  busLogF(kLogInfo, "(%1% : %2%)获取在线用户成功，在线用户为: %3%", session.socket(),
          session.clientId(), listed);
  sendToClient(session, createOnlineUsersAckMsg(frame.getMsgId(), session.clientId(), ids));
}

}  // namespace kbusd
