// Subscribe request (type 3): the body names the topic; the frame's qos flag asks
// for a persistent topic, which only the first subscribe of a topic decides.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleSubscribe(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int headType = kFrameSubscribe + 1000;
  KBUS::__SubscribeMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)订阅主题消息格式不合法：%3%", session.socket(),
            session.clientId(), frame.getMsgBody());
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "订阅主题消息格式不合法");
    return;
  }
  const std::string topic = utf8ToAnsi(body.topic());
  const std::string dest = utf8ToAnsi(body.msghead().sourceid());
  const bool persistent = frame.getQos() != 0;
  if (KBTopicManager::instance()->subscribe(session.client(), topic, persistent) == KBUS_ERR_EXISTS) {
    busLogF(kLogInfo, "(%1% : %2%)订阅主题'%3%'已经订阅过，无需再订阅了", session.socket(),
            session.clientId(), topic);
    sendAck(session, topic, frame.getMsgId(), headType, dest, KBUS_OK,
            kfmt("主题'%1%'已经订阅过，无需再订阅了", topic));
    return;
  }
  busLogF(kLogInfo, "(%1% : %2%)订阅主题'%3%'成功", session.socket(), session.clientId(), topic);
  sendAck(session, topic, frame.getMsgId(), headType, dest, KBUS_OK,
          kfmt("主题'%1%'订阅成功", topic));
}

}  // namespace kbusd
