// Application frames (types 100 to 999): a frame with the reply flag gets the
// broker's arrival answer first; every one is then routed by its topic.
#include "kbus/broker/broker_log.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/session.h"
#include "kbus/broker/topic_manager.h"

namespace kbusd {

void handleBusinessMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  if (frame.getReply() == 1) {
    busLogF(kLogDebug, "(%1% : %2%)收到一条需回复消息 %3%", session.socket(), session.clientId(),
            frame.toLogString());
    sendAck(session, frame.getTopic(), frame.getMsgId(), frame.getMsgType(), "--", 1, kReplyDesc);
  }
  routeBusinessMsg(session, frame);
}

}  // namespace kbusd
