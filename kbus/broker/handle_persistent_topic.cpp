// Retained-messages request (type 8): the frame's topic field names the topic; its
// retained frames are sent back unchanged, or answer 15 when it has none.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/reply_guard.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleRequestPersistentTopic(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int headType = 1009;  // head type of every answer to this request
  KBUS::__RequestPersistentTopicMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)获取持久化主题消息格式不合法：%3%", session.socket(),
            session.clientId(), frame.toLogString());
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "获取持久化主题消息格式不合法");
    return;
  }
  const std::vector<KBUS::kbus_requestMsg> retained =
      KBTopicManager::instance()->getRetainedMsgs(frame.getTopic());
  busLogF(kLogInfo, "(%1% : %2%)获取持久化主题消息成功，共%3%个消息", session.socket(),
          session.clientId(), retained.size());
  if (retained.empty()) {
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_NO_DATA, "持久化主题里没有消息");
    return;
  }
  for (const auto& kept : retained) {
    if (kept.getReply() != 0) KBReplyMsgGuard::instance()->put(session.client(), kept);
    sendToClient(session, kept);
  }
}

}  // namespace kbusd
