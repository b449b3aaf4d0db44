// Routing of application frames by topic, retained frames of persistent topics,
// and frames kept for a subscriber that is away.
#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

class KbusdRoutingTest : public BrokerTest {
 protected:
  BrokerOptions options() const override {
    BrokerOptions o;
    o.limitsXml = "<limits><retained>3</retained></limits>";
    return o;
  }

  // The bodies of the retained frames of `topic`, as `client` gets them.
  std::vector<std::string> retained(RawClient& client, const std::string& topic) {
    EXPECT_TRUE(client.send(msgGenerator::createRequestPersistentTopicMsg(client.clientId(), topic)));
    std::vector<std::string> bodies;
    kbus_requestMsg frame;
    while (client.readFrame(frame, 300)) {
      if (frame.getMsgType() == 1000) {
        EXPECT_EQ(ackResult(frame), 15);
        break;
      }
      EXPECT_EQ(frame.getTopic(), topic);
      bodies.push_back(frame.getMsgBody());
    }
    return bodies;
  }
};

TEST_F(KbusdRoutingTest, DeliveredToOtherSubscribersNotBackToSender) {
  RawClient a, b, c;
  ASSERT_TRUE(a.login(port(), "a"));
  ASSERT_TRUE(b.login(port(), "b"));
  ASSERT_TRUE(c.login(port(), "c"));
  ASSERT_TRUE(a.subscribe("chat", false));
  ASSERT_TRUE(b.subscribe("chat", false));
  ASSERT_TRUE(a.publish("chat", "one"));
  ASSERT_TRUE(a.publish("chat", "two"));
  kbus_requestMsg frame;
  for (const char* body : {"one", "two"}) {
    ASSERT_TRUE(b.readFrame(frame));
    EXPECT_EQ(frame.getMsgType(), 100);
    EXPECT_EQ(frame.getMsgBody(), body);
  }
  EXPECT_TRUE(a.quietFor(200));  // not back to its sender
  EXPECT_TRUE(c.quietFor(50));   // not to a client that did not subscribe
}

// Thousands of frames in one write are cut and routed as a batch: every subscriber
// gets its frames complete and in order, frames of two topics (one of them
// persistent) can alternate, and the persistent topic keeps its last frame.
TEST_F(KbusdRoutingTest, BurstAlternatingTopicsArrivesCompleteAndInOrder) {
  RawClient pub, chatOnly, both, late;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(chatOnly.login(port(), "chatOnly"));
  ASSERT_TRUE(both.login(port(), "both"));
  ASSERT_TRUE(late.login(port(), "late"));
  ASSERT_TRUE(chatOnly.subscribe("chat", false));
  ASSERT_TRUE(both.subscribe("chat", false));
  ASSERT_TRUE(both.subscribe("board", true));

  // Bodies of varying length, so that frames straddle every internal chunk boundary.
  const int kFrames = 3000;
  std::string burst;
  std::vector<std::string> chat, all;
  std::string lastBoard;
  for (int i = 0; i < kFrames; ++i) {
    const std::string topic = i % 3 == 0 ? "board" : "chat";
    const std::string body = std::to_string(i) + ":" + std::string(static_cast<std::size_t>(i * 37 % 500), 'x');
    burst += makeFrame(100, topic, body, 0, 0).toString();
    all.push_back(body);
    if (topic == "chat") chat.push_back(body);
    else lastBoard = body;
  }
  ASSERT_TRUE(pub.sendText(burst));

  kbus_requestMsg frame;
  for (const std::string& body : all) {
    ASSERT_TRUE(both.readFrame(frame)) << "missing " << body.substr(0, body.find(':'));
    ASSERT_EQ(frame.getMsgBody(), body);
  }
  for (const std::string& body : chat) {
    ASSERT_TRUE(chatOnly.readFrame(frame)) << "missing " << body.substr(0, body.find(':'));
    ASSERT_EQ(frame.getTopic(), "chat");
    ASSERT_EQ(frame.getMsgBody(), body);
  }
  EXPECT_TRUE(chatOnly.quietFor(100));
  EXPECT_EQ(retained(late, "board"), (std::vector<std::string>{lastBoard}));
}

TEST_F(KbusdRoutingTest, RetainedFramesOfPersistentTopics) {
  RawClient pub, sub, late;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(sub.login(port(), "sub"));
  ASSERT_TRUE(late.login(port(), "late"));

  // Nothing is kept before a topic has ever been subscribed.
  ASSERT_TRUE(pub.publish("state", "early", 0));
  ASSERT_TRUE(sub.subscribe("state", true));
  EXPECT_TRUE(retained(late, "state").empty());

  // qos 0 replaces the retained frame; qos 1 appends, up to the configured limit.
  ASSERT_TRUE(pub.publish("state", "a", 0));
  ASSERT_TRUE(pub.publish("state", "b", 0));
  kbus_requestMsg frame;
  ASSERT_TRUE(sub.readFrame(frame));
  ASSERT_TRUE(sub.readFrame(frame));
  EXPECT_EQ(retained(late, "state"), (std::vector<std::string>{"b"}));
  for (const char* body : {"c", "d", "e"}) ASSERT_TRUE(pub.publish("state", body, 1));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sub.readFrame(frame));
  EXPECT_EQ(retained(late, "state"), (std::vector<std::string>{"c", "d", "e"}));

  // The first subscribe of a topic decides: qos 0 makes it non-persistent for good.
  ASSERT_TRUE(sub.subscribe("plain", false));
  ASSERT_TRUE(late.subscribe("plain", true));
  ASSERT_TRUE(pub.publish("plain", "x", 1));
  ASSERT_TRUE(sub.readFrame(frame));
  EXPECT_TRUE(retained(pub, "plain").empty());
}

TEST_F(KbusdRoutingTest, ReplyFlagAnsweredBeforeRouting) {
  RawClient pub, sub;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(sub.login(port(), "sub"));
  ASSERT_TRUE(sub.subscribe("work", false));
  std::string msgId;
  ASSERT_TRUE(pub.publish("work", "job", 0, 1, 123, &msgId));
  kbus_requestMsg answer;
  ASSERT_TRUE(pub.readFrame(answer));
  KBUS::__CommonMsgAck__ ack;
  ASSERT_TRUE(parseAck(answer, ack));
  EXPECT_EQ(answer.getMsgId(), msgId);
  EXPECT_EQ(answer.getTopic(), "work");
  EXPECT_EQ(ack.msghead().msgtype(), "123");
  EXPECT_EQ(ack.msghead().destid(), "--");
  EXPECT_EQ(ack.result(), "1");
  EXPECT_EQ(ack.desc(), "回复");
  kbus_requestMsg frame;
  ASSERT_TRUE(sub.readFrame(frame));
  EXPECT_EQ(frame.getMsgId(), msgId);
  EXPECT_EQ(frame.getMsgType(), 123);

  ASSERT_TRUE(pub.publish("work", "no answer wanted"));
  ASSERT_TRUE(sub.readFrame(frame));
  EXPECT_TRUE(pub.quietFor(200));
}

TEST_F(KbusdRoutingTest, QosOneFramesWaitForAnAbsentSubscriber) {
  RawClient pub, sub;
  ASSERT_TRUE(pub.login(port(), "pub"));
  ASSERT_TRUE(sub.login(port(), "sub"));
  ASSERT_TRUE(sub.subscribe("mail", false));
  sub.close();
  // Wait until the broker has seen the break (the online list no longer has "sub").
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(pub.send(msgGenerator::createRequestOnlineUsersMsg("pub")));
    kbus_requestMsg list;
    ASSERT_TRUE(pub.readFrameOfType(list, 1005));
    KBUS::__RequestOnlineUsersAckMsg__ body;
    ASSERT_TRUE(body.ParseFromString(list.getMsgBody()));
    if (body.clientid_size() == 1) break;
    pub.quietFor(10);
  }
  ASSERT_TRUE(pub.publish("mail", "kept", 1));
  ASSERT_TRUE(pub.publish("mail", "lost", 0));
  ASSERT_TRUE(pub.publish("mail", "kept too", 1));
  EXPECT_TRUE(pub.quietFor(100));

  ASSERT_TRUE(sub.login(port(), "sub"));
  kbus_requestMsg frame;
  ASSERT_TRUE(sub.readFrameOfType(frame, 100));
  EXPECT_EQ(frame.getMsgBody(), "kept");
  ASSERT_TRUE(sub.readFrameOfType(frame, 100));
  EXPECT_EQ(frame.getMsgBody(), "kept too");
  EXPECT_TRUE(sub.quietFor(200));
}

}  // namespace
}  // namespace kbusd_test
