// Presence notices, and a client id that registers again on a new connection.
#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;

class KbusdPresenceTest : public BrokerTest {};

struct Presence {
  std::string clientId;
  std::string result;
  std::string desc;
  std::string headDest;
  std::string msgId;
};

bool readPresence(RawClient& watcher, Presence& out, int timeoutMs = 3000) {
  kbus_requestMsg frame;
  if (!watcher.readFrameOfType(frame, 1006, "HeartbeatTopic", timeoutMs)) return false;
  KBUS::__HeartbeatMsg__ body;
  if (!body.ParseFromString(frame.getMsgBody())) return false;
  out = {body.clientid(), body.result(), body.desc(), body.msghead().destid(), frame.getMsgId()};
  return true;
}

TEST_F(KbusdPresenceTest, NoticesOnConnectAndOnBreak) {
  RawClient watcher;
  ASSERT_TRUE(watcher.login(port(), "watcher"));
  ASSERT_TRUE(watcher.subscribe("HeartbeatTopic", false));

  RawClient b;
  ASSERT_TRUE(b.login(port(), "b"));
  Presence online, offline;
  ASSERT_TRUE(readPresence(watcher, online));
  EXPECT_EQ(online.clientId, "b");
  EXPECT_EQ(online.result, "0");
  EXPECT_EQ(online.desc, "新的消息客户端成功连接");
  EXPECT_EQ(online.headDest, "b");

  b.close();
  ASSERT_TRUE(readPresence(watcher, offline));
  EXPECT_EQ(offline.clientId, "b");
  EXPECT_EQ(offline.result, "1");
  EXPECT_EQ(offline.desc, "网络连接断开");
  EXPECT_NE(offline.msgId, online.msgId);
}

TEST_F(KbusdPresenceTest, NoOwnNoticeForTheClientConcerned) {
  RawClient a;
  ASSERT_TRUE(a.login(port(), "a"));
  ASSERT_TRUE(a.subscribe("HeartbeatTopic", false));
  a.close();
  ASSERT_TRUE(a.login(port(), "a"));  // same id, new connection: its own notice skips it
  EXPECT_TRUE(a.quietFor(300));
}

TEST_F(KbusdPresenceTest, TakeOverClosesOldConnectionWithoutOfflineNotice) {
  RawClient watcher, publisher;
  ASSERT_TRUE(watcher.login(port(), "watcher"));
  ASSERT_TRUE(watcher.subscribe("HeartbeatTopic", false));
  ASSERT_TRUE(publisher.login(port(), "pub"));
  Presence p;
  ASSERT_TRUE(readPresence(watcher, p));

  RawClient first;
  ASSERT_TRUE(first.login(port(), "dup"));
  ASSERT_TRUE(first.subscribe("topic", false));
  ASSERT_TRUE(readPresence(watcher, p));
  EXPECT_EQ(p.result, "0");

  RawClient second;
  ASSERT_TRUE(second.login(port(), "dup"));
  EXPECT_TRUE(first.waitClosed(3000));  // the broker closed the older connection
  ASSERT_TRUE(readPresence(watcher, p));
  EXPECT_EQ(p.clientId, "dup");
  EXPECT_EQ(p.result, "0");
  // The old connection's break neither announces the live client offline ...
  EXPECT_FALSE(readPresence(watcher, p, 300));

  // ... nor takes it off line: it keeps its subscription and gets the topic's frames.
  ASSERT_TRUE(publisher.publish("topic", "hello"));
  kbus_requestMsg frame;
  ASSERT_TRUE(second.readFrameOfType(frame, 100, "topic"));
  EXPECT_EQ(frame.getMsgBody(), "hello");
}

}  // namespace
}  // namespace kbusd_test
