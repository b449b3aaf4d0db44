// The dispatcher of every frame a registered client sends, and the answer helper
// the control requests share.
#include "kbus/broker/broker_frames.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/reply_guard.h"
#include "kbus/broker/session.h"
#include "kbus/client/msg_generator.h"

namespace kbusd {

void sendAck(KBBrokerSession& session, const std::string& topic, const std::string& msgId,
             int headType, const std::string& destId, int result, const std::string& desc) {
  sendToClient(session, createBrokerAck(topic, msgId, headType, destId, result, desc));
}

bool handleClientMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  const int type = frame.getMsgType();
  switch (type) {
    case kFrameLogout:
      handleLogout(session, frame);
      return true;
    case kFrameSubscribe:
      handleSubscribe(session, frame);
      return true;
    case kFrameUnsubscribe:
      handleUnsubscribe(session, frame);
      return true;
    case kFrameOnlineUsers:
      handleRequestOnlineUsers(session, frame);
      return true;
    case kFramePersistentTopic:
      handleRequestPersistentTopic(session, frame);
      return true;
    case kFrameKeepAlive:
      handleKeepAlive(session, frame);
      return true;
    case kFrameAnswer:
      // A client's answer to a frame that asked for one: stop resending it to that client.
      KBReplyMsgGuard::instance()->remove(session.client(), frame.getMsgId());
      return true;
    default:
      break;
  }
  if (type >= kFrameAppMin && type <= kFrameAppMax) {
    handleBusinessMsg(session, frame);
    return true;
  }
  return false;  // a second register frame, types 6, 7, 10..99, 1001 and above
}

}  // namespace kbusd
