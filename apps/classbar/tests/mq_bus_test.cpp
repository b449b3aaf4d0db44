// The toolbar's bus glue against a real broker, with a hand-driven peer: queueing
// while offline, the start-up requests, subscriptions, retained messages, a broker
// restart, and the one-shot "clear".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <fstream>
#include <thread>

#include "apps/classbar/src/toolbar/app/classbar_main.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "apps/classbar/tests/test_support.h"
#include "platform/qt/dpi_awareness.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/hand_encoded.h"
#include "platform/registry.h"
#include "proto/kbusMsg.pb.h"

namespace kbusd_test {
namespace {

using tbtest::LogLines;
using tbtest::waitUntil;

struct Business {
  std::string topic, type, data, msgType, sourceId;
};

// The next application frame the peer receives, decoded.
bool readBusiness(RawClient& peer, Business& out, int timeoutMs = 5000) {
  KBUS::kbus_requestMsg frame;
  if (!peer.readFrameOfType(frame, 100, "", timeoutMs)) return false;
  KBUS::BusinessMsg msg;
  if (!msg.ParseFromString(frame.getMsgBody())) return false;
  out = {frame.getTopic(), msg.type(), msg.data(), msg.msghead().msgtype(), msg.msghead().sourceid()};
  return true;
}

// Deletes the published port so that a restarted broker's port is waited for.
void forgetPublishedPort() {
  for (auto [root, path] : {std::make_pair(platform::RootKey::CurrentUser, "Software\\FolioTest\\kbus"),
                            std::make_pair(platform::RootKey::LocalMachine, "Software\\FolioTest\\kbus")})
    if (auto key = platform::RegistryKey::open(root, path, false)) key->delete_value("mq_listen_port");
}

const std::string kUserInfoRequest = "{ \"directives\":\"homeRequestUserInfo\",\"from\":\"Toolbar\"}";
const std::string kUserClassRequest = "{ \"directives\":\"homeRequestUserClass\",\"from\":\"Toolbar\"}";
const std::string kPptInfoRequest = "{\"directives\":\"getPptInfo\"}";

class ToolbarBusTest : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    LogLines::install();
    LogLines::clear();
    config = home.path() + "/toolbar.xml";
    std::ofstream(config) << clientConfigXml("toolbar");
  }
  void TearDown() override {
    MqClientManager::instance().shutdown();
    BrokerTest::TearDown();
  }

  // A peer logged in and subscribed to the topics.
  void peerOn(RawClient& peer, const std::vector<std::string>& topics) {
    ASSERT_TRUE(peerLogin(peer, port(), "peer"));
    for (const auto& t : topics) ASSERT_TRUE(peerSubscribe(peer, "peer", t));
  }

  void expectStartupRequests(RawClient& peer) {
    const std::vector<std::pair<std::string, std::string>> wanted = {
        {kSharedTopic, kUserInfoRequest},
        {kSharedTopic, kUserClassRequest},
        {"pptaddin-bussiness-1", kPptInfoRequest}};
    for (const auto& w : wanted) {
      Business b;
      ASSERT_TRUE(readBusiness(peer, b)) << w.second;
      EXPECT_EQ(b.topic, w.first);
      EXPECT_EQ(b.type, w.first == kSharedTopic ? "home" : "toolbar");
      EXPECT_EQ(b.data, w.second);
      EXPECT_EQ(b.msgType, "0064");
      EXPECT_EQ(b.sourceId, "toolbar");
    }
  }

  std::string config;
};

// While the bus is away the newest messages wait, and the latest word of each
// retained topic whatever came after it; an older word of such a topic goes as any.
TEST_F(ToolbarBusTest, AnAbsentBusKeepsTheNewestMessagesAndTheLatestRetainedWords) {
  MqClientManager& mq = MqClientManager::instance();
  mq.publish("pen-old", kToolbarStateTopic, 1);
  mq.publish("display", "toolbar-display-status", 1);
  mq.publish("pen-new", kToolbarStateTopic, 1);
  const size_t n = MqClientManager::kMaxPending + 5;
  for (size_t i = 0; i < n; ++i) mq.publish("m" + std::to_string(i), kSharedTopic, 0);
  std::vector<std::string> kept;
  for (const PendingMsg& m : mq.pendingMessages()) kept.push_back(m.payload);
  ASSERT_EQ(kept.size(), MqClientManager::kMaxPending);
  EXPECT_EQ(kept[0], "display");
  EXPECT_EQ(kept[1], "pen-new");
  EXPECT_EQ(kept[2], "m" + std::to_string(n + 2 - MqClientManager::kMaxPending));
  EXPECT_EQ(kept.back(), "m" + std::to_string(n - 1));
  EXPECT_EQ(LogLines::count("the oldest are dropped"), 1);
  mq.clearPending();
}

TEST_F(ToolbarBusTest, OfflineMessagesGoOutInOrderBeforeTheStartupRequests) {
  RawClient peer;
  peerOn(peer, {kSharedTopic, "pptaddin-bussiness-1", kUsageTopic});
  MqClientManager& mq = MqClientManager::instance();
  mq.sendBusinessMsg("toolbar", "{\"n\":1}", kSharedTopic, 1);
  mq.sendDataCollect("00000093", "00000004");
  mq.sendBusinessMsg("toolbar", "{\"n\":2}", kSharedTopic, 0);
  EXPECT_EQ(mq.pendingCount(), 3u);

  mq.connect(config);
  Business b;
  ASSERT_TRUE(readBusiness(peer, b));
  EXPECT_EQ(b.data, "{\"n\":1}");
  ASSERT_TRUE(readBusiness(peer, b));
  EXPECT_EQ(b.topic, kUsageTopic);
  EXPECT_EQ(b.type, "datacollect");
  EXPECT_EQ(b.data, "{\"type\":\"trigger\",\"eventid\":\"00000093\",\"moduleid\":\"00000004\","
                    "\"ext\":\"\",\"oid\":\"\"}");
  ASSERT_TRUE(readBusiness(peer, b));
  EXPECT_EQ(b.data, "{\"n\":2}");
  expectStartupRequests(peer);

  ASSERT_TRUE(mq.waitConnected(5000));
  EXPECT_EQ(mq.pendingCount(), 0u);
  mq.sendBusinessMsg("toolbar", "{\"n\":3}", kSharedTopic, 1);
  ASSERT_TRUE(readBusiness(peer, b));
  EXPECT_EQ(b.data, "{\"n\":3}");
  EXPECT_EQ(LogLines::count("MsgCallback::onConnect()----mq客户端已连接！"), 1);
}

TEST_F(ToolbarBusTest, MessagesOnTheSubscribedTopicsReachTheDecoding) {
  MqClientManager& mq = MqClientManager::instance();
  mq.connect(config);
  ASSERT_TRUE(mq.waitConnected(5000));
  RawClient peer;
  peerOn(peer, {});
  std::vector<std::string> topics;
  for (const auto& t : MsgCallback::kTopics) topics.push_back(t.first);
  topics.push_back("core-service");
  topics.push_back("not-for-the-toolbar");
  for (const auto& t : topics)
    ASSERT_TRUE(peer.publish(t, MqClientManager::businessMsg("probe", "{\"topic\":\"" + t + "\"}")));
  ASSERT_TRUE(peer.send(KBUS::kbus_requestMsg(100, kSharedTopic, "{\"msgType\":\"PPT\"}", 0, 0, "0101")));

  ASSERT_TRUE(waitUntil([] { return LogLines::count("MsgCallback::onReadPlainMsg()----退出！") == 1; }));
  // The last message's own exit line follows its plain-message line.
  EXPECT_TRUE(waitUntil([] { return LogLines::count("MsgCallback::onRead()----退出！") == 9; }));
  for (const auto& t : MsgCallback::kTopics) {
    const std::string topic = t.first;
    const int handled = LogLines::count("Handle Msg:Type=probe,Data={\"topic\":\"" + topic + "\"}");
    EXPECT_EQ(handled, topic == "core-service-persistent" ? 0 : 1) << topic;
  }
  // Core-service topics go to their own table ("core-service" is not subscribed).
  EXPECT_EQ(LogLines::count("MsgCallback::onReadCoreServiceMsg()----进入！"), 1);
  EXPECT_EQ(LogLines::count("not-for-the-toolbar"), 0);
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()----进入！"), 9);
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()----退出！"), 9);
}

TEST_F(ToolbarBusTest, RetainedMessagesOfTheFourTopicsAreAskedForAtConnect) {
  RawClient peer;
  peerOn(peer, {});
  const std::vector<std::string> retained = {"core-service-persistent", "pptaddin-bussiness-1",
                                             "persistentInteractiveDeviceType",
                                             "pollbox-service-persistent", "toolbar-display-status"};
  for (const auto& t : retained) {
    ASSERT_TRUE(peerSubscribe(peer, "peer", t, true));
    ASSERT_TRUE(peer.publish(t, MqClientManager::businessMsg("kept", "{\"topic\":\"" + t + "\"}")));
  }
  // An answered request after them: the broker has taken all of them in.
  ASSERT_TRUE(peerSubscribe(peer, "peer", "barrier"));

  MqClientManager::instance().connect(config);
  ASSERT_TRUE(waitUntil([] {
    return LogLines::count("Handle Msg:Type=kept") == 3 &&
           LogLines::count("MsgCallback::onReadCoreServiceMsg()----退出！") == 1;
  }));
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(LogLines::count("Data={\"topic\":\"" + retained[i] + "\"}"), 1) << retained[i];
  EXPECT_EQ(LogLines::count("toolbar-display-status"), 0);
}

TEST_F(ToolbarBusTest, APeersWordReachesTheHubOnTheGuiThread) {
  int argc = 1;
  char arg0[] = "classbar";
  char* argv[] = {arg0, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  tbtest::EventRecorder hub(&WndController::instance());
  MqClientManager::instance().connect(config);
  ASSERT_TRUE(MqClientManager::instance().waitConnected(5000));
  RawClient peer;
  peerOn(peer, {});
  ASSERT_TRUE(peer.publish("spotlight-bussiness0",
                           MqClientManager::businessMsg(
                               "toolbar", "{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":0}}")));
  ASSERT_TRUE(waitUntil([&] { return hub.count(SET_TOOLBAR_VISIBLE) == 1; }));
  EXPECT_EQ(hub.events.back().value, 0);
}

TEST_F(ToolbarBusTest, AfterABrokerRestartItSubscribesAndAsksAgain) {
  MqClientManager& mq = MqClientManager::instance();
  mq.connect(config);
  ASSERT_TRUE(mq.waitConnected(5000));

  ASSERT_EQ(broker.stop(), 0);
  ASSERT_TRUE(waitUntil([] { return LogLines::count("MsgCallback::onConnectBroken()") == 1; }));
  EXPECT_FALSE(mq.isConnected());
  mq.sendBusinessMsg("toolbar", "{\"while\":\"down\"}", kSharedTopic, 1);
  // The new broker publishes its port where the toolbar does not look, and the port
  // is handed to the toolbar once the peer is subscribed: the toolbar comes back after
  // it, however soon it tries.
  forgetPublishedPort();
  BrokerOptions unseen;
  unseen.registryPath1 = "HKEY_CURRENT_USER\\Software\\FolioTest\\unseen";
  unseen.registryPath2 = "HKEY_LOCAL_MACHINE\\Software\\FolioTest\\unseen";
  unseen.iniFolder = "foliotest-unseen";
  ASSERT_TRUE(broker.start(unseen)) << broker.logText();
  RawClient peer;
  peerOn(peer, {kSharedTopic, "pptaddin-bussiness-1"});
  auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "Software\\FolioTest\\kbus", true);
  ASSERT_TRUE(key && key->set_dword("mq_listen_port", static_cast<uint32_t>(port())));

  Business b;
  ASSERT_TRUE(readBusiness(peer, b, 10000));
  EXPECT_EQ(b.data, "{\"while\":\"down\"}");
  expectStartupRequests(peer);
  ASSERT_TRUE(mq.waitConnected(5000));
  ASSERT_TRUE(peer.publish("spotlight-bussiness0", MqClientManager::businessMsg("again", "{}")));
  EXPECT_TRUE(waitUntil([] { return LogLines::count("Handle Msg:Type=again") == 1; }));
  EXPECT_EQ(LogLines::count("MsgCallback::onConnect()----mq客户端已连接！"), 2);
}

// The writing board learns the toolbar's height from the broker's retained word,
// however long the bus was away before it: 5,000 words later the word is there.
TEST_F(ToolbarBusTest, TheRetainedDisplayWordOutlastsALongOutage) {
  ASSERT_EQ(broker.stop(), 0);
  forgetPublishedPort();
  MqClientManager& mq = MqClientManager::instance();
  mq.connect(config);  // tries again and again while the broker is away
  const std::string display =
      "{\"directives\":\"onToolbarDisplayChanged\",\"arg\":{\"height\":64,\"fullHeight\":80}}";
  mq.sendBusinessMsg("toolbar", display, "toolbar-display-status", 1);
  for (int i = 0; i < 5000; ++i) mq.sendDataCollect(std::to_string(10000000 + i), "00000004");
  EXPECT_FALSE(mq.isConnected());
  EXPECT_EQ(LogLines::count("the oldest are dropped"), 1);

  ASSERT_TRUE(broker.start()) << broker.logText();
  ASSERT_TRUE(mq.waitConnected(15000));
  EXPECT_EQ(LogLines::count("messages were dropped while the bus was away"), 1);
  // The writing board at its start: it asks for what the broker kept of the topic.
  RawClient board;
  ASSERT_TRUE(peerLogin(board, port(), "board"));
  const std::string topic = "toolbar-display-status";
  const std::string request = pbField(1, pbHead("8", "board")) + pbField(2, topic);
  Business b;
  EXPECT_TRUE(waitUntil([&] {
    KBUS::kbus_requestMsg frame;
    KBUS::BusinessMsg msg;
    if (!board.send(makeFrame(8, topic, request)) || !board.readFrame(frame) || frame.getMsgType() != 100 ||
        !msg.ParseFromString(frame.getMsgBody())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // not kept yet: ask again
      return false;
    }
    b = {frame.getTopic(), msg.type(), msg.data(), msg.msghead().msgtype(), msg.msghead().sourceid()};
    return true;
  }, 10000));
  EXPECT_EQ(b.topic, topic);
  EXPECT_EQ(b.type, "toolbar");
  EXPECT_EQ(b.data, display);
}

TEST_F(ToolbarBusTest, OneShotPublishesTheClearAndSaysWhetherItWentOut) {
  RawClient peer;
  peerOn(peer, {kSharedTopic});
  int argc = 1;
  char arg0[] = "classbar";
  char* argv[] = {arg0, nullptr};
  ASSERT_EQ(classbarOneShot(argc, argv, config.c_str(), 5000), 0);
  Business b;
  do {
    ASSERT_TRUE(readBusiness(peer, b));
  } while (b.data != "{\"directives\":\"clear\",\"arg\":{}}");
  EXPECT_EQ(b.type, "toolbar");
}

// A client made after the last one's fini reads its own configuration.
TEST_F(ToolbarBusTest, OneShotWithoutAConnectionReturnsOne) {
  const std::string refused = home.path() + "/refused.xml";
  std::ofstream(refused) << clientConfigXml("toolbar", "wrong password");
  int argc = 1;
  char arg0[] = "classbar";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(classbarOneShot(argc, argv, refused.c_str(), 300), 1);
}

TEST(ToolbarAppExit, ABusExitRequestEndsTheEventLoopWithStatusZero) {
  int argc = 1;
  char arg0[] = "classbar";
  char* argv[] = {arg0, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  MsgCallback callback;
  std::thread sessionThread;
  QTimer::singleShot(0, [&] { sessionThread = std::thread([&] { callback.onAppExit(0); }); });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(app.exec(), 0);
  sessionThread.join();
}

}  // namespace
}  // namespace kbusd_test
