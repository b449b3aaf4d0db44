// Logout request (type 2): answered, nothing else changes; the client stays
// registered until its connection breaks.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/session.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleLogout(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int headType = kFrameLogout + 1000;
  KBUS::__LogoutMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)登出消息格式不合法：%3%", session.socket(), session.clientId(),
            frame.toLogString());
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "登出消息格式不合法");
    return;
  }
  busLogF(kLogInfo, "(%1% : %2%)登出成功", session.socket(), session.clientId());
  sendAck(session, kControlTopic, frame.getMsgId(), headType,
          utf8ToAnsi(body.msghead().sourceid()), KBUS_OK, "登出成功");
}

}  // namespace kbusd
