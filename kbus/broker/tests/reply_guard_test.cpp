// Frames that ask for a reply are written to their subscriber again, about every
// two seconds, until that subscriber answers.
#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

class KbusdReplyGuardTest : public BrokerTest {};

kbus_requestMsg answerTo(const std::string& clientId, const kbus_requestMsg& frame) {
  return msgGenerator::createCommonMsgAck(frame.getTopic(), frame.getMsgId(), frame.getMsgType(),
                                          clientId, "KBSRV", 1, "回复");
}

TEST_F(KbusdReplyGuardTest, ResentUntilTheReceiverAnswers) {
  RawClient pub, sub, other;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(sub.login(port(), "sub"));
  ASSERT_TRUE(other.login(port(), "other"));
  ASSERT_TRUE(sub.subscribe("orders", false));

  std::string msgId;
  ASSERT_TRUE(pub.publish("orders", "order 1", 0, 1, 100, &msgId));
  kbus_requestMsg first;
  ASSERT_TRUE(sub.readFrameOfType(first, 100));
  ASSERT_EQ(first.getMsgId(), msgId);

  // An answer from another client does not count.
  ASSERT_TRUE(other.send(answerTo("other", first)));
  kbus_requestMsg again;
  ASSERT_TRUE(sub.readFrameOfType(again, 100, "orders", 4500));
  EXPECT_EQ(again.getMsgId(), msgId);
  EXPECT_EQ(again.getMsgBody(), "order 1");

  // The receiver's own answer ends the resending.
  ASSERT_TRUE(sub.send(answerTo("sub", again)));
  EXPECT_TRUE(sub.quietFor(2600));
}

}  // namespace
}  // namespace kbusd_test
