// Keep-alive request (type 9): answered, and marks its sender online. The client id
// in the body is not trusted to mark any other client.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleKeepAlive(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int headType = 1010;  // head type of every answer to this request
  KBUS::__KeepAliveMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)保活消息格式不合法：%3%", session.socket(), session.clientId(),
            frame.toLogString());
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "心跳消息格式不合法");
    return;
  }
  sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(), KBUS_OK,
          "heartbeat ok");
  session.client()->setOnline(true);
  session.setActive(true);
}

}  // namespace kbusd
