#include "kbus/client/msg_generator.h"

#include "kbus/client/error_codes.h"
#include "kbus/client/text_helpers.h"

namespace KBUS {

namespace {
__MsgHead__* makeHead(const std::string& type, const std::string& sourceId, const std::string& destId) {
  auto* head = new __MsgHead__();
  head->set_msgtype(type);
  head->set_sourceid(ansiToUtf8(sourceId));
  head->set_destid(ansiToUtf8(destId));
  head->set_timestamp(nowMillisText());
  head->set_checksum(kChecksum);
  return head;
}

template <typename Message>
kbus_requestMsg frame(int type, const std::string& topic, const Message& body, int reply, int qos) {
  return kbus_requestMsg(type, topic, body.SerializeAsString(), reply, qos, kProtocolProtobuf);
}
}  // namespace

__MsgHead__* msgGenerator::createMsgHead(int type, const std::string& sourceId, const std::string& destId) {
  return makeHead(intToString(type), sourceId, destId);
}

__MsgHead__* msgGenerator::createMsgHeadHex(int type, const std::string& sourceId,
                                            const std::string& destId) {
  return makeHead(toHexString(type, 4), sourceId, destId);
}

kbus_requestMsg msgGenerator::createLoginMsg(const std::string& clientId, const std::string& loginName,
                                             const std::string& password) {
  __LoginMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFrameLogin, clientId, kBrokerId));
  m.set_username(ansiToUtf8(loginName));
  m.set_password(ansiToUtf8(password));
  m.set_clientid(ansiToUtf8(clientId));
  return frame(kFrameLogin, kControlTopic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createLogoutMsg(const std::string& clientId) {
  __LogoutMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFrameLogout, clientId, kBrokerId));
  m.set_clientid(ansiToUtf8(clientId));
  return frame(kFrameLogout, kControlTopic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createSubscribeMsg(const std::string& clientId, const std::string& topic,
                                                 bool persistent) {
  __SubscribeMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFrameSubscribe, clientId, kBrokerId));
  m.set_topic(ansiToUtf8(topic));
  return frame(kFrameSubscribe, kControlTopic, m, 1, persistent ? 1 : 0);
}

kbus_requestMsg msgGenerator::createUnsubscribeMsg(const std::string& clientId, const std::string& topic) {
  __SubscribeMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFrameUnsubscribe, clientId, kBrokerId));
  m.set_topic(ansiToUtf8(topic));
  return frame(kFrameUnsubscribe, kControlTopic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createRequestOnlineUsersMsg(const std::string& clientId) {
  __RequestOnlineUsersMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFrameOnlineUsers, clientId, kBrokerId));
  return frame(kFrameOnlineUsers, kControlTopic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createRequestPersistentTopicMsg(const std::string& clientId,
                                                              const std::string& topic) {
  __RequestPersistentTopicMsg__ m;
  m.set_allocated_msghead(createMsgHead(kFramePersistentTopic, clientId, kBrokerId));
  m.set_topic(ansiToUtf8(topic));
  return frame(kFramePersistentTopic, topic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createAppExitMsg(const std::string& clientId, int exitCode) {
  __AppExitMsg__ m;
  m.set_allocated_msghead(createMsgHeadHex(kFrameAppMin, clientId, kBrokerId));
  m.set_type(kAppExitType);
  m.set_data("{\"exitCode\":" + intToString(exitCode) + "}");
  return frame(kFrameAppMin, kAppExitTopic, m, 0, 0);
}

kbus_requestMsg msgGenerator::createCommonMsgAck(const std::string& topic, const std::string& msgId,
                                                 int answeredType, const std::string& sourceId,
                                                 const std::string& destId, int result,
                                                 const std::string& desc) {
  __CommonMsgAck__ m;
  m.set_allocated_msghead(createMsgHead(answeredType, sourceId, destId));
  m.set_result(intToString(result));
  m.set_desc(ansiToUtf8(desc));
  return kbus_requestMsg(msgId, kFrameAnswer, topic, m.SerializeAsString(), 0, 0, kProtocolProtobuf);
}

}  // namespace KBUS
