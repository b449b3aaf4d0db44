// The client library against a scripted broker on 127.0.0.1.
#include "fake_broker.h"
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/connection.h"
#include "kbus/client/connector.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/kbus_client.h"
#include "kbus/client/msg_generator.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "kbus/net/proactor.h"
#include "platform/debug_sink.h"
#include "recording_callback.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

using KBUS::kbus_requestMsg;
using kbustest::FakeBroker;

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A host whose connection, logout and reply-failure callbacks record their call and
// then, the one named in `throwIn`, throw.
class HostThatThrows : public kbustest::RecordingCallback {
 public:
  void onConnect(std::string& id) override {
    RecordingCallback::onConnect(id);
    maybeThrow("onConnect");
  }
  void onServerInfo(std::string& address, unsigned int port) override {
    RecordingCallback::onServerInfo(address, port);
    maybeThrow("onServerInfo");
  }
  void onConnectFailure(std::string& id, int code, std::string& text) override {
    RecordingCallback::onConnectFailure(id, code, text);
    maybeThrow("onConnectFailure");
  }
  void onConnectBroken(std::string& id, int code, std::string& text) override {
    RecordingCallback::onConnectBroken(id, code, text);
    maybeThrow("onConnectBroken");
  }
  void onDisconnect(std::string& id) override {
    RecordingCallback::onDisconnect(id);
    maybeThrow("onDisconnect");
  }
  int onGetReplyMsgFailure(const kbus_requestMsg& msg) override {
    const int verdict = RecordingCallback::onGetReplyMsgFailure(msg);
    maybeThrow("onGetReplyMsgFailure");
    return verdict;
  }

  std::atomic<const char*> throwIn{""};
  std::atomic<int> thrown{0};

 private:
  void maybeThrow(const char* callback) {
    if (std::strcmp(throwIn.load(), callback) != 0) return;
    ++thrown;
    throw std::runtime_error(std::string(callback) + " went wrong");
  }
};

class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    broker = std::make_unique<FakeBroker>();
    kbustest::publishPort(broker->port());
    client = std::make_unique<KBUS::kbus_client>(
        kbustest::writeFile("client.xml", kbustest::configXml()), &cb);
    ASSERT_EQ(client->init(), 0);
    KBUS::GlobalCache::instance().setLogoutFlag(false);
    // The guard is one per process: what an earlier case left waiting is not this one's.
    KBUS::KBReplyMsgGuard::instance().clear();
  }
  void TearDown() override {
    KBUS::GlobalCache::instance().setLogoutFlag(true);  // no reconnects from here on
    if (auto connection = currentConnection()) connection->closeSocket();
    pause(20);
    client->fini();
    KBUS::GlobalCache::instance().setStatus(0);
    KBUS::KBReplyMsgGuard::instance().setClock(nullptr);
    broker.reset();
  }
  static std::shared_ptr<KBUS::KBConnection> currentConnection() {
    auto session = KBUS::KBSessionManager::instance().current();
    return session ? session->connection() : nullptr;
  }
  // Logs in and waits until the library's own subscription has been answered, so
  // that nothing else is on the wire when the test starts.
  void connect() {
    ASSERT_EQ(client->login(), 0);
    ASSERT_TRUE(cb.waitFor("connect client-1"));
    ASSERT_TRUE(cb.waitFor("serverInfo"));
    std::string id;
    ASSERT_TRUE(broker->waitFor([&] {
      for (const auto& r : broker->received())
        if (r.frame.getMsgType() == 3) id = r.frame.getMsgId();
      return !id.empty();
    }));
    ASSERT_TRUE(broker->waitFor([&] { return !KBUS::KBReplyMsgGuard::instance().contains(id); }));
  }
  static kbus_requestMsg appFrame(const std::string& topic, const std::string& body, int reply = 0) {
    return kbus_requestMsg(100, topic, body, reply, 0, "0201");
  }

  bool waitStatus(KBUS::KBUS_ConnectionStatus status) {
    return broker->waitFor([&] { return client->getCurrentConnectStatus() == status; });
  }

  HostThatThrows cb;
  std::unique_ptr<FakeBroker> broker;
  std::unique_ptr<KBUS::kbus_client> client;
};

TEST_F(Client, RequestsBeforeConnectReturnNotConnected) {
  kbus_requestMsg msg = appFrame("news", "{}", 1);
  EXPECT_EQ(client->publish(msg), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(msg.getReply(), 1);
  EXPECT_EQ(client->subscribe("news", false), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(client->unsubscribe("news"), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(client->getOnlineUsers(), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(client->getPersistentTopicMsgs("news"), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(client->logout(), KBUS::KBUS_ERR_NOT_CONNECTED);
  EXPECT_EQ(client->getCurrentConnectStatus(), KBUS::KBUS_NOT_CONNECTED);
  EXPECT_EQ(client->getLastError(-1), "错误编码号超出范围");
  EXPECT_EQ(client->getConfigModel().getServerPort(), broker->port());
  EXPECT_EQ(broker->connections(), 0);
}

TEST_F(Client, HandshakeAndRequests) {
  connect();
  EXPECT_TRUE(cb.waitFor("serverInfo 127.0.0.1 " + std::to_string(broker->port())));
  EXPECT_EQ(client->getCurrentConnectStatus(), KBUS::KBUS_CONNECTED);
  const auto ioThread = cb.threadOf("connect");
  EXPECT_NE(ioThread, std::this_thread::get_id());
  EXPECT_EQ(cb.threadOf("serverInfo"), ioThread);

  // The login frame carries the configured account; the application-exit topic
  // is subscribed after it.
  ASSERT_TRUE(broker->waitFor([&] { return broker->countType(3) >= 1; }));
  auto frames = broker->received();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].frame.getMsgType(), 1);
  KBUS::__LoginMsg__ login;
  ASSERT_TRUE(login.ParseFromString(frames[0].frame.getMsgBody()));
  EXPECT_EQ(login.username(), "user");
  EXPECT_EQ(login.password(), "secret");
  EXPECT_EQ(login.clientid(), "client-1");
  KBUS::__SubscribeMsg__ appExit;
  ASSERT_TRUE(appExit.ParseFromString(frames[1].frame.getMsgBody()));
  EXPECT_EQ(appExit.topic(), "SERVICE_PM_TOPIC");

  EXPECT_EQ(client->subscribe("news", true), 0);
  ASSERT_TRUE(cb.waitFor("subscribe client-1 news"));
  EXPECT_NE(cb.threadOf("subscribe"), ioThread);  // the session thread
  EXPECT_EQ(client->getOnlineUsers(), 0);
  EXPECT_TRUE(cb.waitFor("users client-1 other"));
  EXPECT_EQ(client->subscribe_user_online_offline_info(), 0);
  EXPECT_TRUE(cb.waitFor("subscribe client-1 HeartbeatTopic"));
  EXPECT_EQ(client->getPersistentTopicMsgs("news"), 0);
  ASSERT_TRUE(broker->waitFor([&] { return broker->countType(8) == 1; }));
  EXPECT_EQ(broker->received().back().frame.getTopic(), "news");
  EXPECT_TRUE(KBUS::KBReplyMsgGuard::instance().isEmpty());
}

TEST_F(Client, PublishSendsAValidatedCopyWithoutReplyFlag) {
  connect();
  kbus_requestMsg msg = appFrame("news", "{\"a\":1}", 1);
  msg.setMsgBody("{\"a\":12}");  // a stale length must not reach the wire
  EXPECT_EQ(client->publish(msg, 99), 0);
  EXPECT_EQ(msg.getReply(), 1);  // the caller's message is not touched
  ASSERT_TRUE(broker->waitFor([&] { return broker->countType(100) == 1; }));
  kbus_requestMsg sent = broker->received().back().frame;
  EXPECT_EQ(sent.getReply(), 0);
  EXPECT_EQ(sent.getMsgBody(), "{\"a\":12}");
  EXPECT_EQ(sent.getMsgId(), msg.getMsgId());

  kbus_requestMsg bad = appFrame("news", "{}");
  bad.setTopic("");
  EXPECT_EQ(client->publish(bad), KBUS::KBUS_ERR_MSG_FORMAT);
  bad.setTopic(std::string(256, 't'));
  EXPECT_EQ(client->publish(bad), KBUS::KBUS_ERR_MSG_FORMAT);
  bad = appFrame("news", "{}");
  bad.setQos(2);
  EXPECT_EQ(client->publish(bad), KBUS::KBUS_ERR_MSG_FORMAT);
  bad = appFrame("news", "{}", 3);
  EXPECT_EQ(client->publish(bad), KBUS::KBUS_ERR_MSG_FORMAT);
}

TEST_F(Client, ApplicationFrameAskingForReplyIsAnswered) {
  connect();
  kbus_requestMsg frame = appFrame("news", "{}", 1);
  broker->sendFrame(1, frame);
  ASSERT_TRUE(cb.waitFor("read news"));
  ASSERT_TRUE(broker->waitFor([&] { return broker->countType(1000) == 1; }));
  kbus_requestMsg reply;
  for (const auto& r : broker->received())
    if (r.frame.getMsgType() == 1000) reply = r.frame;
  EXPECT_EQ(reply.getMsgId(), frame.getMsgId());
  EXPECT_EQ(reply.getTopic(), "news");
  KBUS::__CommonMsgAck__ ack;
  ASSERT_TRUE(ack.ParseFromString(reply.getMsgBody()));
  EXPECT_EQ(ack.result(), "1");
  EXPECT_EQ(ack.desc(), "回复");
  EXPECT_EQ(ack.msghead().msgtype(), "100");
}

TEST_F(Client, RefusedLoginBacksOff) {
  broker->setHandler([](FakeBroker& b, int conn, const kbus_requestMsg& f) {
    if (f.getMsgType() == 1) b.sendFrame(conn, FakeBroker::answer(f, 1001, 14, "T000"));
  });
  ASSERT_EQ(client->login(), 0);
  ASSERT_TRUE(cb.waitFor("connectFailure client-1 14 用户名或密码不正确"));
  EXPECT_EQ(client->getCurrentConnectStatus(), KBUS::KBUS_NOT_CONNECTED);
  pause(1000);
  // 100, 200, 400 ms ... between attempts: a handful, never a flood.
  const std::size_t attempts = broker->countType(1);
  EXPECT_GE(attempts, 2u);
  EXPECT_LE(attempts, 6u);
  EXPECT_EQ(cb.count("connect client-1"), 0u);
}

TEST_F(Client, AbsentBrokerIsRetriedWithoutCallbacks) {
  broker->stopListening();
  const int before = KBUS::KBConnector::instance().attempts();
  ASSERT_EQ(client->login(), 0);
  pause(700);
  const int attempts = KBUS::KBConnector::instance().attempts() - before;
  EXPECT_GE(attempts, 2);
  EXPECT_LE(attempts, 5);
  EXPECT_TRUE(cb.events().empty()) << ::testing::PrintToString(cb.events());
}

TEST_F(Client, UnpublishedPortCountsAsAFailedAttempt) {
  kbustest::publishPort(-1);
  ASSERT_EQ(client->login(), 0);
  pause(150);
  kbustest::publishPort(broker->port());  // the broker publishes its port later
  EXPECT_TRUE(cb.waitFor("connect client-1"));
}

TEST_F(Client, SplitRegisterAnswerAndFollowingFrameAreKept) {
  broker->setHandler([](FakeBroker& b, int conn, const kbus_requestMsg& f) {
    if (f.getMsgType() != 1) return b.answerDefault(conn, f);
    const std::string answer = FakeBroker::answer(f, 1001, 0, "T000").toString();
    b.sendRaw(conn, answer.substr(0, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    b.sendRaw(conn, answer.substr(30) + appFrame("early", "{}").toString());
  });
  ASSERT_EQ(client->login(), 0);
  ASSERT_TRUE(cb.waitFor("connect client-1"));
  EXPECT_TRUE(cb.waitFor("read early"));
  EXPECT_EQ(cb.count("connectFailure"), 0u);
}

TEST_F(Client, FramesSplitAtEveryOffsetArriveIntact) {
  connect();
  const std::string text = appFrame("split", "{\"payload\":\"0123456789\"}").toString();
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    broker->sendRaw(1, text.substr(0, cut));
    pause(1);
    broker->sendRaw(1, text.substr(cut));
  }
  ASSERT_TRUE(cb.waitFor("read split", text.size() - 1));
  pause(50);
  EXPECT_EQ(cb.count("read split"), text.size() - 1);
  for (const auto& r : cb.reads) EXPECT_EQ(r.toString(), text);
}

TEST_F(Client, FrameNearTheBufferCapacity) {
  connect();
  const int capacity = KBUS::kSessionInputCapacity;
  std::string body(static_cast<std::size_t>(capacity - 1 - 62 - 3), 'x');
  for (std::size_t i = 0; i < body.size(); i += 997) body[i] = static_cast<char>('a' + i % 26);
  const kbus_requestMsg big = appFrame("big", body);
  ASSERT_EQ(big.toString().size(), static_cast<std::size_t>(capacity - 1));
  broker->sendFrame(1, big);
  broker->sendFrame(1, big);  // more than the buffer holds at once: back-pressure
  broker->sendFrame(1, appFrame("after", "{}"));
  ASSERT_TRUE(cb.waitFor("read after", 1, 20000));
  ASSERT_EQ(cb.count("read big"), 2u);
  EXPECT_EQ(cb.reads[0].getMsgBody(), body);
  EXPECT_EQ(cb.reads[1].getMsgBody(), body);
}

// A host whose handler throws on every frame of one topic.
class ThrowingCallback : public kbustest::RecordingCallback {
 public:
  int onRead(const KBUS::kbus_requestMsg& msg) override {
    if (msg.getTopic() == "hostile") {
      ++thrown;
      throw std::runtime_error("nested too deep");
    }
    return RecordingCallback::onRead(msg);
  }
  std::atomic<int> thrown{0};
};

// An application body as the programs write it: type word (field 2) and data (field 3).
std::string businessBody(const std::string& typeWord, const std::string& data) {
  auto field = [](int number, const std::string& bytes) {
    std::string out(1, static_cast<char>(number << 3 | 2));
    for (std::size_t n = bytes.size(); ; n >>= 7) {
      out += static_cast<char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
      if (n < 0x80) break;
    }
    return out + bytes;
  };
  return field(2, typeWord) + field(3, data);
}

TEST(ClientCallbackFault, AThrowingHandlerNeverLeavesTheClientDeaf) {
  FakeBroker broker;
  kbustest::publishPort(broker.port());
  ThrowingCallback cb;
  std::mutex linesMutex;
  std::vector<std::string> faults;
  platform::set_debug_sink([&](const std::string& line) {
    if (line.find("回调onRead异常") == std::string::npos) return;
    std::lock_guard<std::mutex> lock(linesMutex);
    faults.push_back(line);
  });
  KBUS::kbus_client client(kbustest::writeFile("throwing.xml", kbustest::configXml()), &cb);
  ASSERT_EQ(client.init(), 0);
  KBUS::GlobalCache::instance().setLogoutFlag(false);
  ASSERT_EQ(client.login(), 0);
  ASSERT_TRUE(cb.waitFor("connect client-1"));

  // About three times what the session's input holds, in one go: the connection
  // pauses on the full input while every frame's handler throws.
  const std::string data = "{\"arg\":\"" + std::string(60000, 'x') + "\"}";
  const std::string frame = kbus_requestMsg(100, "hostile", businessBody("home", data), 0, 0, "0201").toString();
  constexpr int kFrames = 50;
  std::string burst;
  for (int i = 0; i < kFrames; ++i) burst += frame;
  ASSERT_GT(burst.size(), 2u * static_cast<std::size_t>(KBUS::kSessionInputCapacity));
  broker.sendRaw(1, burst);
  const kbus_requestMsg request(100, "after", businessBody("home", "{}"), 1, 0, "0201");
  broker.sendFrame(1, request);

  EXPECT_TRUE(cb.waitFor("read after", 1, 10000));
  EXPECT_TRUE(broker.waitFor([&] { return broker.countType(1000) == 1; }, 5000)) << "the request is not answered";
  EXPECT_EQ(cb.thrown.load(), kFrames);
  platform::set_debug_sink({});
  ASSERT_EQ(faults.size(), static_cast<std::size_t>(kFrames));
  EXPECT_NE(faults[0].find("\"hostile\""), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("\"home\""), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("nested too deep"), std::string::npos) << faults[0];

  KBUS::GlobalCache::instance().setLogoutFlag(true);
  if (auto session = KBUS::KBSessionManager::instance().current())
    if (auto connection = session->connection()) connection->closeSocket();
  pause(20);
  client.fini();
  KBUS::GlobalCache::instance().setStatus(0);
}

TEST_F(Client, MalformedFrameIsDroppedNotEchoed) {
  connect();
  std::string bad = appFrame("bad", "{}").toString();
  bad.replace(bad.size() - 2 - 4, 4, "0301");
  std::string badLength = appFrame("bad", "{}").toString();
  badLength.replace(6, 8, "7fffffff");
  broker->sendRaw(1, bad + badLength + appFrame("good", "{}").toString());
  ASSERT_TRUE(cb.waitFor("read good"));
  pause(100);
  EXPECT_EQ(cb.count("read bad"), 0u);
  EXPECT_EQ(broker->countType(100), 0u);
}

TEST_F(Client, ConcurrentPublishersKeepPerThreadOrder) {
  connect();
  constexpr int kThreads = 8;
  constexpr int kEach = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        ASSERT_EQ(client->publish(appFrame("load", std::to_string(t) + ":" + std::to_string(i))), 0);
      }
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(broker->waitFor([&] { return broker->countType(100) == kThreads * kEach; }, 120000));
  std::vector<int> next(kThreads, 0);
  for (const auto& r : broker->received()) {
    if (r.frame.getMsgType() != 100) continue;
    const std::string body = r.frame.getMsgBody();
    const auto colon = body.find(':');
    ASSERT_NE(colon, std::string::npos) << body;
    const int t = std::stoi(body.substr(0, colon));
    ASSERT_EQ(std::stoi(body.substr(colon + 1)), next[t]) << "thread " << t;
    ++next[t];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach);
}

TEST_F(Client, ReplyGuardResendsThenDrops) {
  platform::FakeClock clock(1000000);
  KBUS::KBReplyMsgGuard& guard = KBUS::KBReplyMsgGuard::instance();
  guard.setClock(&clock);
  broker->setHandler([](FakeBroker& b, int conn, const kbus_requestMsg& f) {
    KBUS::__SubscribeMsg__ m;
    if (f.getMsgType() == 3 && m.ParseFromString(f.getMsgBody()) && m.topic() == "silent") return;
    b.answerDefault(conn, f);
  });
  connect();
  ASSERT_EQ(client->subscribe("silent", false), 0);
  std::string id;
  auto sentWithId = [&] {
    std::size_t n = 0;
    for (const auto& r : broker->received()) {
      KBUS::__SubscribeMsg__ m;
      if (r.frame.getMsgType() == 3 && m.ParseFromString(r.frame.getMsgBody()) && m.topic() == "silent") {
        id = r.frame.getMsgId();
        ++n;
      }
    }
    return n;
  };
  ASSERT_TRUE(broker->waitFor([&] { return sentWithId() == 1; }));
  ASSERT_TRUE(guard.contains(id));

  clock.advance(1999);
  guard.runPass();
  EXPECT_EQ(cb.count("replyFailure " + id), 0u);
  clock.advance(1);
  guard.runPass();
  EXPECT_GE(cb.count("replyFailure " + id), 1u);
  EXPECT_TRUE(broker->waitFor([&] { return sentWithId() >= 2; }));  // the same request again

  cb.replyFailureVerdict = -1;
  clock.advance(2000);
  guard.runPass();
  EXPECT_FALSE(guard.contains(id));
}

// The guard's own thread, on the real clock, with a host whose onGetReplyMsgFailure
// throws at every call and a broker that never answers two subscribes: each throw
// costs one line naming the callback, and both requests are kept and sent again,
// the second as well as the first.
TEST_F(Client, AThrowingReplyFailureCallbackCostsALineAndEveryRequestIsSentAgain) {
  std::atomic<int> faultLines{0}, passEnds{0};
  struct SinkReset {
    ~SinkReset() { platform::set_debug_sink({}); }
  } sinkReset;  // before the counters go, whatever ends the test
  platform::set_debug_sink([&](const std::string& line) {
    if (line.find("回调onGetReplyMsgFailure异常") != std::string::npos) ++faultLines;
    if (line.find("异常KBReplyMsgGuard::worker()") != std::string::npos) ++passEnds;
  });
  const std::vector<std::string> topics = {"silent-a", "silent-b"};
  broker->setHandler([topics](FakeBroker& b, int conn, const kbus_requestMsg& f) {
    KBUS::__SubscribeMsg__ m;
    if (f.getMsgType() == 3 && m.ParseFromString(f.getMsgBody()) &&
        std::find(topics.begin(), topics.end(), m.topic()) != topics.end())
      return;
    b.answerDefault(conn, f);
  });
  ASSERT_NO_FATAL_FAILURE(connect());
  cb.throwIn = "onGetReplyMsgFailure";
  for (const std::string& topic : topics) ASSERT_EQ(client->subscribe(topic, false), 0);
  // Per topic: the request's id and how often it went out.
  auto sent = [&] {
    std::map<std::string, std::pair<std::string, int>> out;
    for (const auto& r : broker->received()) {
      KBUS::__SubscribeMsg__ m;
      if (r.frame.getMsgType() == 3 && m.ParseFromString(r.frame.getMsgBody())) {
        out[m.topic()].first = r.frame.getMsgId();
        ++out[m.topic()].second;
      }
    }
    return out;
  };
  // A request is due 2 s after it went out and the guard looks every 2 s: each is
  // offered and sent again within about 4 s.
  const bool resent = broker->waitFor(
      [&] {
        const auto s = sent();
        for (const std::string& topic : topics) {
          const auto it = s.find(topic);
          if (it == s.end() || it->second.second < 2 || cb.count("replyFailure " + it->second.first) == 0) return false;
        }
        return true;
      },
      12000);
  const auto s = sent();
  for (const std::string& topic : topics) {
    const auto it = s.find(topic);
    ASSERT_NE(it, s.end()) << topic;
    EXPECT_GE(it->second.second, 2) << topic << " was not sent again";
    EXPECT_GE(cb.count("replyFailure " + it->second.first), 1u) << topic << " was never offered to the host";
    EXPECT_TRUE(KBUS::KBReplyMsgGuard::instance().contains(it->second.first)) << topic << " was dropped";
  }
  EXPECT_TRUE(resent);
  // The line is written once the throw is caught, a moment after the count went up.
  EXPECT_TRUE(broker->waitFor([&] { return faultLines.load() == cb.thrown.load(); }))
      << faultLines.load() << " lines for " << cb.thrown.load() << " throws";
  EXPECT_EQ(passEnds.load(), 0) << "a throw ended the guard's pass";
}

TEST_F(Client, LogoutStopsReconnection) {
  connect();
  EXPECT_EQ(client->logout(), 0);
  ASSERT_TRUE(cb.waitFor("disconnect client-1"));
  pause(400);
  EXPECT_EQ(broker->connections(), 1);
  EXPECT_EQ(cb.count("connectBroken"), 0u);
  EXPECT_EQ(client->publish(appFrame("news", "{}")), KBUS::KBUS_ERR_NOT_CONNECTED);
}

TEST_F(Client, BrokenConnectionReconnects) {
  connect();
  auto old = currentConnection();
  broker->closeConnection(1);
  ASSERT_TRUE(cb.waitFor("connectBroken client-1 2"));
  ASSERT_TRUE(cb.waitFor("connect client-1", 2));
  EXPECT_EQ(broker->connections(), 2);
  EXPECT_EQ(client->getCurrentConnectStatus(), KBUS::KBUS_CONNECTED);
  // The old connection was closed once; sending on it fails without touching a socket.
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->isClosed());
  EXPECT_EQ(old->send(appFrame("news", "{}")), KBUS::KBUS_ERR_NETWORK);
  EXPECT_EQ(client->publish(appFrame("news", "{}")), 0);
  EXPECT_TRUE(broker->waitFor([&] {
    for (const auto& r : broker->received())
      if (r.conn == 2 && r.frame.getMsgType() == 100) return true;
    return false;
  }));
}

}  // namespace

namespace {

// A client finished while its connection is up leaves nothing behind: the next one
// in the process reads its own configuration, and a break of its connection is
// reported once.
TEST_F(Client, AClientAfterFiniStartsFromItsOwnConfiguration) {
  connect();
  client->fini();
  client = std::make_unique<KBUS::kbus_client>(
      kbustest::writeFile("client-2.xml", kbustest::configXml("1", "client-2")), &cb);
  ASSERT_EQ(client->init(), 0);
  ASSERT_EQ(client->login(), 0);
  ASSERT_TRUE(cb.waitFor("connect client-2"));
  ASSERT_EQ(broker->connections(), 2);
  broker->closeConnection(2);
  ASSERT_TRUE(cb.waitFor("connectBroken client-2"));
  pause(200);
  EXPECT_EQ(cb.count("connectBroken"), 1u);
}

// A host's callback that throws on the I/O thread (or, onDisconnect, on the session
// thread) costs nothing but one line naming it: afterwards the client delivers a
// frame, answers a request and reconnects when the broker drops it.
class ClientWithAThrowingCallback : public Client, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    Client::SetUp();
    const std::string marker = std::string("回调") + GetParam() + "异常";
    platform::set_debug_sink([this, marker](const std::string& line) {
      if (line.find(marker) != std::string::npos) ++faultLines;
    });
  }
  void TearDown() override {
    platform::set_debug_sink({});
    Client::TearDown();
  }
  std::atomic<int> faultLines{0};
};

TEST_P(ClientWithAThrowingCallback, TheClientGoesOn) {
  const std::string callback = GetParam();
  cb.throwIn = GetParam();
  if (callback == "onConnectFailure") {  // the first login is refused
    auto refused = std::make_shared<std::atomic<bool>>(false);
    broker->setHandler([refused](FakeBroker& b, int conn, const kbus_requestMsg& f) {
      if (f.getMsgType() == 1 && !refused->exchange(true))
        return b.sendFrame(conn, FakeBroker::answer(f, 1001, 14, "T000"));
      b.answerDefault(conn, f);
    });
  }
  ASSERT_NO_FATAL_FAILURE(connect());
  if (callback == "onConnectBroken") {
    broker->closeConnection(1);
    ASSERT_TRUE(cb.waitFor("connect client-1", 2)) << "no reconnect";
  }
  if (callback == "onDisconnect") {
    ASSERT_EQ(client->logout(), 0);
    ASSERT_TRUE(cb.waitFor("disconnect client-1"));
    ASSERT_TRUE(waitStatus(KBUS::KBUS_NOT_CONNECTED)) << "the connection stays after the logout";
    EXPECT_TRUE(KBUS::GlobalCache::instance().isLoggingOut());
    ASSERT_EQ(client->login(), 0);
    ASSERT_TRUE(cb.waitFor("connect client-1", 2));
  }
  // The callback may come a moment after the connection (the server's information).
  EXPECT_TRUE(broker->waitFor([&] { return cb.thrown.load() >= 1; }));

  const int conn = broker->connections();
  broker->sendFrame(conn, appFrame("after", "{}", 1));
  EXPECT_TRUE(cb.waitFor("read after"));
  EXPECT_TRUE(broker->waitFor([&] {
    for (const auto& r : broker->received())
      if (r.conn == conn && r.frame.getMsgType() == 1000) return true;
    return false;
  })) << "the request is not answered";
  EXPECT_EQ(client->subscribe("news", false), 0);
  EXPECT_TRUE(cb.waitFor("subscribe client-1 news"));

  const std::size_t connects = cb.count("connect client-1");
  broker->closeConnection(conn);
  EXPECT_TRUE(cb.waitFor("connect client-1", connects + 1)) << "no reconnect";
  EXPECT_TRUE(waitStatus(KBUS::KBUS_CONNECTED));
  // The line is written once the throw is caught, a moment after the count went up.
  EXPECT_TRUE(broker->waitFor([&] { return faultLines.load() == cb.thrown.load(); }))
      << faultLines.load() << " lines for " << cb.thrown.load() << " throws";
}

INSTANTIATE_TEST_SUITE_P(EachCallback, ClientWithAThrowingCallback,
                         ::testing::Values("onConnect", "onServerInfo", "onConnectFailure", "onConnectBroken",
                                           "onDisconnect"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A loop that ended on an exception leaves a client that says it is not connected,
// and fini and init give one that works as the first did.
TEST_F(Client, AfterALoopThatEndedOnAThrowFiniAndInitGiveAWorkingClient) {
  ASSERT_NO_FATAL_FAILURE(connect());
  kbnet::Proactor::instance().post([] { throw std::runtime_error("lost"); });
  ASSERT_TRUE(broker->waitFor([] { return kbnet::Proactor::instance().event_loop_done(); }));
  EXPECT_EQ(client->getCurrentConnectStatus(), KBUS::KBUS_NOT_CONNECTED);
  EXPECT_EQ(client->publish(appFrame("news", "{}")), KBUS::KBUS_ERR_NOT_CONNECTED);

  client->fini();
  ASSERT_EQ(client->init(), 0);
  ASSERT_EQ(client->login(), 0);
  ASSERT_TRUE(cb.waitFor("connect client-1", 2));
  broker->sendFrame(broker->connections(), appFrame("again", "{}"));
  EXPECT_TRUE(cb.waitFor("read again"));
}

}  // namespace
