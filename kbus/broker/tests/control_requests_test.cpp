// Answers to the control requests of a registered client.
#include "testsupport/broker_fixture.h"
#include "kbus/client/msg_generator.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

class KbusdControlRequestsTest : public BrokerTest {};

struct AckExpectation {
  std::string topic;
  std::string headType;
  int result;
  std::string desc;
};

void expectAck(RawClient& client, const kbus_requestMsg& request, const AckExpectation& e) {
  kbus_requestMsg answer;
  ASSERT_TRUE(client.readFrameOfType(answer, 1000));
  KBUS::__CommonMsgAck__ ack;
  ASSERT_TRUE(parseAck(answer, ack));
  EXPECT_EQ(answer.getMsgId(), request.getMsgId());
  EXPECT_EQ(answer.getTopic(), e.topic);
  EXPECT_EQ(ack.msghead().msgtype(), e.headType);
  EXPECT_EQ(ack.result(), std::to_string(e.result));
  EXPECT_EQ(ack.desc(), e.desc);
}

TEST_F(KbusdControlRequestsTest, SubscribeAndUnsubscribeAnswers) {
  RawClient c;
  ASSERT_TRUE(c.login(port(), "c"));
  struct Step {
    kbus_requestMsg request;
    AckExpectation expected;
  };
  const std::vector<Step> steps = {
      {msgGenerator::createSubscribeMsg("c", "news", false),
       {"news", "1003", 0, "主题'news'订阅成功"}},
      {msgGenerator::createSubscribeMsg("c", "news", true),
       {"news", "1003", 0, "主题'news'已经订阅过，无需再订阅了"}},
      {msgGenerator::createUnsubscribeMsg("c", "news"), {"news", "1004", 0, "主题'news'取消订阅成功"}},
      {msgGenerator::createUnsubscribeMsg("c", "never"), {"never", "1004", 0, "主题'never'取消订阅成功"}},
      {makeFrame(3, "T000", "garbage body"), {"T000", "1003", 13, "订阅主题消息格式不合法"}},
      {makeFrame(4, "T000", "garbage body"), {"T000", "1004", 13, "取消订阅主题消息格式不合法"}},
      {makeFrame(2, "T000", "garbage body"), {"T000", "1002", 13, "登出消息格式不合法"}},
      {makeFrame(5, "T000", "garbage body"), {"T000", "1005", 13, "获取在线用户消息格式不合法"}},
      {makeFrame(8, "news", "garbage body"), {"T000", "1009", 13, "获取持久化主题消息格式不合法"}},
      {makeFrame(9, "T000", "garbage body"), {"T000", "1010", 13, "心跳消息格式不合法"}},
      {msgGenerator::createRequestPersistentTopicMsg("c", "news"),
       {"T000", "1009", 15, "持久化主题里没有消息"}},
      {msgGenerator::createRequestPersistentTopicMsg("c", "no-such-topic"),
       {"T000", "1009", 15, "持久化主题里没有消息"}},
      {msgGenerator::createLogoutMsg("c"), {"T000", "1002", 0, "登出成功"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.expected.desc);
    ASSERT_TRUE(c.send(step.request));
    expectAck(c, step.request, step.expected);
  }
}

TEST_F(KbusdControlRequestsTest, KeepAliveAnsweredAndOtherTypesIgnored) {
  RawClient c;
  ASSERT_TRUE(c.login(port(), "c"));
  KBUS::__KeepAliveMsg__ body;
  body.set_allocated_msghead(msgGenerator::createMsgHead(9, "c", "KBSRV"));
  body.set_clientid("c");
  const kbus_requestMsg keepAlive = makeFrame(9, "T000", body.SerializeAsString());
  ASSERT_TRUE(c.send(keepAlive));
  expectAck(c, keepAlive, {"T000", "1010", 0, "heartbeat ok"});

  // Types without a handler, a second register frame and a stray answer: no reply.
  for (int type : {6, 7, 10, 99, 1001, 1006}) ASSERT_TRUE(c.send(makeFrame(type, "T000", "x")));
  ASSERT_TRUE(c.send(msgGenerator::createLoginMsg("c", kUser, kPassword)));
  EXPECT_TRUE(c.quietFor(300));
}

TEST_F(KbusdControlRequestsTest, OnlineUsersListsClientsThatAreOnline) {
  RawClient a, b;
  ASSERT_TRUE(a.login(port(), "alpha"));
  ASSERT_TRUE(b.login(port(), "beta"));
  auto onlineIds = [&]() {
    const kbus_requestMsg request = msgGenerator::createRequestOnlineUsersMsg("alpha");
    EXPECT_TRUE(a.send(request));
    kbus_requestMsg list;
    EXPECT_TRUE(a.readFrameOfType(list, 1005));
    EXPECT_EQ(list.getMsgId(), request.getMsgId());
    EXPECT_EQ(list.getTopic(), "T000");
    KBUS::__RequestOnlineUsersAckMsg__ body;
    EXPECT_TRUE(body.ParseFromString(list.getMsgBody()));
    EXPECT_EQ(body.msghead().destid(), "alpha");
    return std::vector<std::string>(body.clientid().begin(), body.clientid().end());
  };
  EXPECT_EQ(onlineIds(), (std::vector<std::string>{"alpha", "beta"}));
  b.close();
  // The break is seen on the broker's event loop; ask until it shows.
  std::vector<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    ids = onlineIds();
    if (ids.size() == 1) break;
    a.quietFor(10);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"alpha"}));
}

}  // namespace
}  // namespace kbusd_test
