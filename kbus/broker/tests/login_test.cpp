// The login check of a connection's first frame.
#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

kbus_requestMsg retyped(const kbus_requestMsg& frame, int type, const std::string& topic) {
  return kbus_requestMsg(frame.getMsgId(), type, topic, frame.getMsgBody(), 0, 0, "0201");
}

struct LoginCase {
  const char* name;
  std::string text;
  int result;
  bool sameMsgId;      // the answer keeps the request's id
  std::string destId;  // of the answer's head
};

class KbusdLoginTest : public BrokerTest {};

TEST_F(KbusdLoginTest, AnswerTable) {
  const kbus_requestMsg good = msgGenerator::createLoginMsg("pad", kUser, kPassword);
  const std::vector<LoginCase> cases = {
      {"garbage", std::string(80, 'x'), 13, false, "unknown_client"},
      {"wrong type", retyped(good, 3, "T000").toString(), 13, false, "unknown_client"},
      {"wrong topic", retyped(good, 1, "T001").toString(), 13, false, "unknown_client"},
      {"body not a login", makeFrame(1, "T000", "not a protobuf body").toString(), 13, true,
       "unknown_client"},
      {"bad password", msgGenerator::createLoginMsg("pad", kUser, "wrong").toString(), 14, true,
       "pad"},
      {"bad user", msgGenerator::createLoginMsg("pad", "nobody", kPassword).toString(), 14, true,
       "pad"},
      {"blank client id", msgGenerator::createLoginMsg("   ", kUser, kPassword).toString(), 23,
       true, "   "},
      {"accepted", good.toString(), 0, true, "pad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client;
    ASSERT_TRUE(client.connect(port()));
    ASSERT_TRUE(client.sendText(c.text));
    kbus_requestMsg answer;
    ASSERT_TRUE(client.readFrame(answer));
    EXPECT_EQ(answer.getMsgType(), 1000);
    EXPECT_EQ(answer.getTopic(), "T000");
    KBUS::__CommonMsgAck__ ack;
    ASSERT_TRUE(parseAck(answer, ack));
    EXPECT_EQ(ack.result(), std::to_string(c.result));
    EXPECT_EQ(ack.msghead().msgtype(), "1001");
    EXPECT_EQ(ack.msghead().sourceid(), "KBSRV");
    EXPECT_EQ(ack.msghead().destid(), c.destId);
    kbus_requestMsg request;
    if (kbus_requestMsg::toMsg(c.text, request) == 0) {
      EXPECT_EQ(answer.getMsgId() == request.getMsgId(), c.sameMsgId);
    }
    if (c.result != 0) {
      // Refused: the broker closes the connection shortly after its answer.
      EXPECT_TRUE(client.waitClosed(3000));
    } else {
      EXPECT_TRUE(client.quietFor(300));  // stays open
    }
  }
}

TEST_F(KbusdLoginTest, RegisterFrameSplitOverReadsAndFollowingFramesKept) {
  const std::string login = msgGenerator::createLoginMsg("split", kUser, kPassword).toString();
  const std::string subscribe = msgGenerator::createSubscribeMsg("split", "t-split", false).toString();
  for (size_t cut : {size_t(3), size_t(10), size_t(40), login.size() - 1}) {
    SCOPED_TRACE(cut);
    RawClient c;
    ASSERT_TRUE(c.connect(port()));
    ASSERT_TRUE(c.sendText(login.substr(0, cut)));
    EXPECT_TRUE(c.quietFor(50));  // nothing to answer yet
    // The rest of the register frame and a subscribe request in one write.
    ASSERT_TRUE(c.sendText(login.substr(cut) + subscribe));
    kbus_requestMsg answer;
    ASSERT_TRUE(c.readFrame(answer));
    EXPECT_EQ(ackResult(answer), 0);
    ASSERT_TRUE(c.readFrameOfType(answer, 1000, "t-split"));
    EXPECT_EQ(ackResult(answer), 0);
  }
}

}  // namespace
}  // namespace kbusd_test
