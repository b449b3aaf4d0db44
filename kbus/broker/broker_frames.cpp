#include "kbus/broker/broker_frames.h"

#include "kbus/broker/broker_log.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

KBUS::kbus_requestMsg createOnlineUsersAckMsg(const std::string& msgId, const std::string& destId,
                                              const std::vector<std::string>& clientIds) {
  KBUS::__RequestOnlineUsersAckMsg__ body;
  body.set_allocated_msghead(msgGenerator::createMsgHead(kFrameOnlineUsersAck, kBrokerId, destId));
  for (const auto& id : clientIds) body.add_clientid(ansiToUtf8(id));
  std::string bytes;
  body.SerializeToString(&bytes);
  return KBUS::kbus_requestMsg(msgId, kFrameOnlineUsersAck, kControlTopic, bytes, 0, 0,
                               kProtocolProtobuf);
}

KBUS::kbus_requestMsg createUserOnlineOfflineMsg(const std::string& clientId, int result,
                                                 const std::string& desc) {
  KBUS::__HeartbeatMsg__ body;
  body.set_allocated_msghead(msgGenerator::createMsgHead(kFramePresence, kBrokerId, clientId));
  body.set_clientid(ansiToUtf8(clientId));
  body.set_result(intToString(result));
  body.set_desc(ansiToUtf8(desc));
  std::string bytes;
  body.SerializeToString(&bytes);
  return KBUS::kbus_requestMsg(kFramePresence, kHeartbeatTopic, bytes, 0, 0, kProtocolProtobuf);
}

KBUS::kbus_requestMsg createBrokerAck(const std::string& topic, const std::string& msgId,
                                      int headType, const std::string& destId, int result,
                                      const std::string& desc) {
  return msgGenerator::createCommonMsgAck(topic, msgId, headType, kBrokerId, destId, result, desc);
}

}  // namespace kbusd
