// Bad input from one client, and a client that does not read, never hurt the others.
#include <sys/socket.h>

#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

class KbusdRobustnessTest : public BrokerTest {
 protected:
  BrokerOptions options() const override {
    BrokerOptions o;
    o.limitsXml = "<limits><sendQueue>20</sendQueue></limits>";
    return o;
  }

  // Two well-behaved clients still exchange a frame.
  void expectOthersWork(const std::string& tag) {
    RawClient a, b;
    ASSERT_TRUE(a.login(port(), "a-" + tag));
    ASSERT_TRUE(b.login(port(), "b-" + tag));
    ASSERT_TRUE(b.subscribe("ok-" + tag, false));
    ASSERT_TRUE(a.publish("ok-" + tag, "still fine"));
    kbus_requestMsg frame;
    ASSERT_TRUE(b.readFrameOfType(frame, 100));
    EXPECT_EQ(frame.getMsgBody(), "still fine");
  }
};

TEST_F(KbusdRobustnessTest, UnframedBytesCloseOnlyThatConnection) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", std::string(200, '#')},
      {"length not hex", "{kbus!zzzzzzzz" + std::string(100, '0')},
      {"length below a frame", "{kbus!00000010" + std::string(100, '0')},
      {"length beyond the buffer", "{kbus!ffffffff" + std::string(100, '0')},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    RawClient bad;
    ASSERT_TRUE(bad.login(port(), "bad"));
    ASSERT_TRUE(bad.sendText(bytes));
    EXPECT_TRUE(bad.waitClosed(3000));
    expectOthersWork(name);
  }
}

TEST_F(KbusdRobustnessTest, MalformedFrameIsDroppedNotEchoed) {
  RawClient c;
  ASSERT_TRUE(c.login(port(), "c"));
  // A frame with a sound length but an unknown protocol, then a subscribe request.
  std::string bad = makeFrame(100, "topic", "body").toString();
  bad.replace(bad.size() - 4 - 4, 4, "0301");  // protocol field before the 4-byte body
  const kbus_requestMsg subscribe = msgGenerator::createSubscribeMsg("c", "after", false);
  ASSERT_TRUE(c.sendText(bad + subscribe.toString()));
  kbus_requestMsg frame;
  ASSERT_TRUE(c.readFrame(frame));  // the first thing back is the subscribe answer
  EXPECT_EQ(frame.getMsgType(), 1000);
  EXPECT_EQ(frame.getMsgId(), subscribe.getMsgId());
  EXPECT_TRUE(c.quietFor(200));
}

TEST_F(KbusdRobustnessTest, FramesNearTheInputBufferCapacityAreDelivered) {
  RawClient pub, sub;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(sub.login(port(), "sub"));
  ASSERT_TRUE(sub.subscribe("big", false));
  // The largest frame the broker's 1,000,000-byte input buffer holds, twice in a row:
  // reading must pause while the first one fills the buffer, and resume after it.
  const std::string body1(999999 - 62 - 3, 'a'), body2(999999 - 62 - 3, 'b');
  ASSERT_TRUE(pub.sendText(makeFrame(100, "big", body1).toString() +
                           makeFrame(100, "big", body2).toString()));
  kbus_requestMsg frame;
  ASSERT_TRUE(sub.readFrame(frame, 10000));
  EXPECT_EQ(frame.getMsgBody(), body1);
  ASSERT_TRUE(sub.readFrame(frame, 10000));
  EXPECT_EQ(frame.getMsgBody(), body2);
}

TEST_F(KbusdRobustnessTest, SlowSubscriberIsCappedWithoutHurtingOthers) {
  RawClient pub, fast, slow;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(fast.login(port(), "fast"));
  ASSERT_TRUE(slow.login(port(), "slow"));
  ASSERT_TRUE(fast.subscribe("feed", false));
  ASSERT_TRUE(slow.subscribe("feed", false));
  int small = 4096;
  ::setsockopt(slow.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

  // "slow" never reads. The publisher waits for "fast" to get each frame before it
  // sends the next, so only "slow" ever has frames piling up: far more than its
  // queue, the socket buffers and the write backlog together hold.
  const int count = 600;
  const std::string body(64 * 1024, 'p');
  int received = 0;
  kbus_requestMsg frame;
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(pub.publish("feed", std::to_string(i) + body));
    ASSERT_TRUE(fast.readFrame(frame, 10000)) << "frame " << i;
    ASSERT_EQ(frame.getMsgBody(), std::to_string(i) + body);
    ++received;
  }
  EXPECT_EQ(received, count);
  EXPECT_NE(broker.logText().find("发送缓冲区已满"), std::string::npos);
  expectOthersWork("after");
}

}  // namespace
}  // namespace kbusd_test
