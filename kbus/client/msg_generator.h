#pragma once
// Builders of the bus's control frames: every body is a message of the wire schema
// with a head (type, source, destination, time stamp, checksum "---"), protocol
// "0201". All but the answer get a new message id.
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/kbus_msg.h"

#include <string>

namespace KBUS {

struct msgGenerator {
  // A new head (the caller hands it to a message, which takes ownership).
  static __MsgHead__* createMsgHead(int type, const std::string& sourceId, const std::string& destId);
  // The same with msgType as 4 lower-case hex digits (the application-exit notice).
  static __MsgHead__* createMsgHeadHex(int type, const std::string& sourceId, const std::string& destId);

  static kbus_requestMsg createLoginMsg(const std::string& clientId, const std::string& loginName,
                                        const std::string& password);
  static kbus_requestMsg createLogoutMsg(const std::string& clientId);
  static kbus_requestMsg createSubscribeMsg(const std::string& clientId, const std::string& topic,
                                            bool persistent);
  static kbus_requestMsg createUnsubscribeMsg(const std::string& clientId, const std::string& topic);
  static kbus_requestMsg createRequestOnlineUsersMsg(const std::string& clientId);
  static kbus_requestMsg createRequestPersistentTopicMsg(const std::string& clientId,
                                                         const std::string& topic);
  static kbus_requestMsg createAppExitMsg(const std::string& clientId, int exitCode);
  // An answer (type 1000) keeping `msgId`; head type = `answeredType`.
  static kbus_requestMsg createCommonMsgAck(const std::string& topic, const std::string& msgId,
                                            int answeredType, const std::string& sourceId,
                                            const std::string& destId, int result,
                                            const std::string& desc);
};

// Frame types of the bus.
enum KBFrameType {
  kFrameLogin = 1,
  kFrameLogout = 2,
  kFrameSubscribe = 3,
  kFrameUnsubscribe = 4,
  kFrameOnlineUsers = 5,
  kFramePersistentTopic = 8,
  kFrameKeepAlive = 9,
  kFrameAppMin = 100,
  kFrameAppMax = 999,
  kFrameAnswer = 1000,
  kFrameOnlineUsersAck = 1005,
  kFramePresence = 1006,
};

}  // namespace KBUS
