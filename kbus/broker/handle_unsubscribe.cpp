// Unsubscribe request (type 4): the client leaves the topic; the topic and its
// retained frames stay. The answer is the same whether or not it was subscribed.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void handleUnsubscribe(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int headType = kFrameUnsubscribe + 1000;
  KBUS::__SubscribeMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) {
    busLogF(kLogError, "(%1% : %2%)取消订阅主题消息格式不合法：%3%", session.socket(),
            session.clientId(), frame.toLogString());
    sendAck(session, kControlTopic, frame.getMsgId(), headType, session.clientId(),
            KBUS_ERR_MSG_FORMAT, "取消订阅主题消息格式不合法");
    return;
  }
  const std::string topic = utf8ToAnsi(body.topic());
  busLogF(kLogInfo, "(%1% : %2%)删除主题'%3%'成功", session.socket(), session.clientId(), topic);
  KBTopicManager::instance()->unsubscribe(session.client(), topic);
  busLogF(kLogInfo, "(%1% : %2%)取消订阅主题'%3%'成功", session.socket(), session.clientId(), topic);
  sendAck(session, topic, frame.getMsgId(), headType, utf8ToAnsi(body.msghead().sourceid()),
          KBUS_OK, kfmt("主题'%1%'取消订阅成功", topic));
}

}  // namespace kbusd
