// The requests of RawClient that need the wire schema (kept apart so that a test of
// the client library, which carries its own copy of the schema, can use RawClient).
#include "testsupport/broker_process.h"
#include "testsupport/raw_client.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {

bool RawClient::login(int port, const std::string& clientId) {
  if (!connect(port)) return false;
  clientId_ = clientId;
  if (!send(KBUS::msgGenerator::createLoginMsg(clientId, kUser, kPassword))) return false;
  KBUS::kbus_requestMsg answer;
  if (!readFrame(answer)) return false;
  return answer.getMsgType() == 1000 && ackResult(answer) == 0;
}

bool RawClient::subscribe(const std::string& topic, bool persistent) {
  if (!send(KBUS::msgGenerator::createSubscribeMsg(clientId_, topic, persistent))) return false;
  KBUS::kbus_requestMsg answer;
  return readFrameOfType(answer, 1000, topic) && ackResult(answer) == 0;
}

bool parseAck(const KBUS::kbus_requestMsg& frame, KBUS::__CommonMsgAck__& ack) {
  return frame.getMsgType() == 1000 && ack.ParseFromString(frame.getMsgBody());
}

int ackResult(const KBUS::kbus_requestMsg& frame) {
  KBUS::__CommonMsgAck__ ack;
  if (!parseAck(frame, ack)) return -1;
  try {
    return std::stoi(ack.result());
  } catch (...) {
    return -1;
  }
}

}  // namespace kbusd_test
