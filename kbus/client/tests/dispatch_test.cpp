#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/dispatcher.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/msg_generator.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "recording_callback.h"
#include "test_env.h"

#include <gtest/gtest.h>

using KBUS::kbus_requestMsg;
using KBUS::msgGenerator;

namespace {

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    KBUS::GlobalCache& cache = KBUS::GlobalCache::instance();
    ASSERT_EQ(cache.init(kbustest::writeFile("dispatch.xml", kbustest::configXml())), 0);
    saved_ = cache.configuration();
    cache.setCallback(&cb);
    session = KBUS::KBSession::create(7, true);
  }
  void TearDown() override {
    KBUS::GlobalCache::instance().setConfiguration(saved_);
    KBUS::GlobalCache::instance().setCallback(nullptr);
  }
  void setAppExitMode(int mode) {
    KBUS::ConfigModel c = saved_;
    c.appExitMode = mode;
    KBUS::GlobalCache::instance().setConfiguration(c);
  }
  static kbus_requestMsg ack(int headType, const std::string& result, const std::string& topic) {
    KBUS::__CommonMsgAck__ m;
    m.set_allocated_msghead(msgGenerator::createMsgHead(headType, "KBSRV", "client-1"));
    m.set_result(result);
    m.set_desc("d");
    return kbus_requestMsg(1000, topic, m.SerializeAsString(), 0, 0, "0201");
  }
  void dispatch(const kbus_requestMsg& f) { KBUS::dispatchMsg(*session, f); }

  kbustest::RecordingCallback cb;
  std::shared_ptr<KBUS::KBSession> session;
  KBUS::ConfigModel saved_;
};

TEST_F(Dispatch, AnswersReachTheirCallbacks) {
  const struct {
    kbus_requestMsg frame;
    std::string event;
  } cases[] = {
      {ack(1003, "0", "news"), "subscribe client-1 news"},
      {ack(1003, "22", "news"), "subscribeFailure client-1 news 13 消息格式不正确"},
      {ack(1003, "20", "news"), "subscribeFailure client-1 news 20 请求失败"},
      {ack(1004, "0", "news"), "unsubscribe client-1 news"},
      {ack(1004, "5", "news"), "unsubscribeFailure client-1 news 13"},
      {kbus_requestMsg(1000, "news", "not a message", 0, 0, "0201"), "subscribeFailure client-1 news 24 反馈消息格式不合法"},
      {ack(1003, "x1", "news"), "subscribeFailure client-1 news 24 反馈消息格式不合法"},
      {ack(1005, "20", "T000"), "reply 1000"},
      {ack(1009, "15", "news"), "reply 1000"},
  };
  for (const auto& c : cases) {
    cb.clear();
    dispatch(c.frame);
    ASSERT_EQ(cb.events().size(), 1u) << c.event;
    EXPECT_EQ(cb.events()[0], c.event);
  }
}

TEST_F(Dispatch, AnswersLeaveTheReplyGuard) {
  KBUS::KBReplyMsgGuard& guard = KBUS::KBReplyMsgGuard::instance();
  kbus_requestMsg own = msgGenerator::createSubscribeMsg("client-1", "SERVICE_PM_TOPIC", false);
  guard.add(own);
  kbus_requestMsg answer = ack(1003, "0", "SERVICE_PM_TOPIC");
  answer.setMsgId(own.getMsgId());
  dispatch(answer);
  EXPECT_TRUE(cb.events().empty());  // the library's own subscription is not reported
  EXPECT_FALSE(guard.contains(own.getMsgId()));

  kbus_requestMsg bad(own.getMsgId(), 1000, "x", "garbage", 0, 0, "0201");
  guard.add(own);
  dispatch(bad);
  EXPECT_TRUE(guard.contains(own.getMsgId()));  // an unreadable answer keeps it
  guard.remove(own.getMsgId());
}

TEST_F(Dispatch, OnlineUsersAndPresence) {
  KBUS::__RequestOnlineUsersAckMsg__ list;
  list.set_allocated_msghead(msgGenerator::createMsgHead(1005, "KBSRV", "client-1"));
  list.add_clientid("a");
  list.add_clientid("b");
  dispatch(kbus_requestMsg(1005, "T000", list.SerializeAsString(), 0, 0, "0201"));
  dispatch(kbus_requestMsg(1005, "elsewhere", list.SerializeAsString(), 0, 0, "0201"));

  auto presence = [](const std::string& result) {
    KBUS::__HeartbeatMsg__ m;
    m.set_allocated_msghead(msgGenerator::createMsgHead(1006, "KBSRV", "client-1"));
    m.set_clientid("peer");
    m.set_result(result);
    m.set_desc("gone");
    return kbus_requestMsg(1006, "HeartbeatTopic", m.SerializeAsString(), 0, 0, "0201");
  };
  dispatch(presence("1"));
  dispatch(presence("x"));
  const std::vector<std::string> expected = {"users a b", "users", "presence peer 1 gone", "presence peer 0 "};
  EXPECT_EQ(cb.events(), expected);
}

TEST_F(Dispatch, LogoutAnswerSetsTheLogoutFlag) {
  KBUS::GlobalCache::instance().setLogoutFlag(false);
  dispatch(ack(1002, "14", "T000"));
  EXPECT_EQ(cb.events(), std::vector<std::string>{"disconnectFailure"});
  EXPECT_TRUE(KBUS::GlobalCache::instance().isLoggingOut());
  KBUS::GlobalCache::instance().setLogoutFlag(false);
}

TEST_F(Dispatch, ApplicationFramesByType) {
  dispatch(kbus_requestMsg(999, "news", "{}", 0, 0, "0101"));
  dispatch(kbus_requestMsg(1001, "news", "{}", 0, 0, "0101"));
  dispatch(kbus_requestMsg(99, "news", "{}", 0, 0, "0101"));
  EXPECT_EQ(cb.events(), std::vector<std::string>{"read news"});
}

TEST(AppExit, ModeTable) {
  const struct {
    int mode;
    const char* data;
    bool applies;
  } cases[] = {
      {0, "{\"exitCode\":0}", false}, {1, "{\"exitCode\":7}", true},   {1, "garbage", true},
      {2, "{\"exitCode\":0}", true},  {2, "{\"exitCode\":10}", false}, {2, "{\"exitCode\":1}", false},
      {3, "{\"exitCode\":1}", true},  {3, "{\"exitCode\":10}", false}, {3, "{\"exitCode\":0}", false},
      {2, "garbage 0", false},        {4, "{\"exitCode\":0}", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KBUS::appExitApplies(c.mode, c.data), c.applies) << c.mode << " " << c.data;
}

TEST_F(Dispatch, AppExitNoticeGoesToOnAppExitOnly) {
  setAppExitMode(2);
  dispatch(msgGenerator::createAppExitMsg("peer", 10));
  EXPECT_TRUE(cb.events().empty());
  dispatch(msgGenerator::createAppExitMsg("peer", 0));
  EXPECT_EQ(cb.events(), std::vector<std::string>{"appExit 0"});
  setAppExitMode(0);  // off: an ordinary application frame
  cb.clear();
  dispatch(msgGenerator::createAppExitMsg("peer", 0));
  EXPECT_EQ(cb.events(), std::vector<std::string>{"read SERVICE_PM_TOPIC"});
}

}  // namespace
