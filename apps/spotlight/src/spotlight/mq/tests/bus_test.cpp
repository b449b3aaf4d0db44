// The handler against a real broker, with hand-driven peers: subscriptions and
// retained messages at connect, orders from a peer reaching the window, and the
// frames of everything the tool sends.
#include <gtest/gtest.h>

#include <fstream>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"
#include "proto/kbusMsg.pb.h"
#include "testsupport/broker_fixture.h"
#include "testsupport/child_process.h"
#include "testsupport/hand_encoded.h"
#include "platform/registry.h"

namespace kbusd_test {
namespace {

using spotlight::IPCMsgHandler;
using testsupport::waitUntil;
using Sent = std::vector<std::pair<uint32_t, uintptr_t>>;

struct Business {
  std::string topic, type, data;
  int reply = 0;
  std::string msgType = "0064", sourceId = "spotlight", destId = "unknow";
};

bool readBusiness(RawClient& peer, Business& out, int timeoutMs = 5000) {
  KBUS::kbus_requestMsg frame;
  if (!peer.readFrameOfType(frame, 100, "", timeoutMs)) return false;
  KBUS::BusinessMsg msg;
  if (!msg.ParseFromString(frame.getMsgBody())) return false;
  out = {frame.getTopic(), msg.type(), msg.data(), frame.getReply(),
         msg.msghead().msgtype(), msg.msghead().sourceid(), msg.msghead().destid()};
  return frame.getProtocol() == "0201";
}

Sent sentTo(const platform::RecordingMessageTarget& window) {
  Sent out;
  for (const auto& call : window.calls()) out.emplace_back(call.msg, call.wparam);
  return out;
}

class SpotlightBusTest : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    config = home.path() + "/spotlight.xml";
    std::ofstream(config) << clientConfigXml("spotlight");
  }
  void TearDown() override {
    handler.fini();
    BrokerTest::TearDown();
  }
  void connect() {
    handler.init(config);
    ASSERT_TRUE(waitUntil([&] { return handler.connected(); }, 5000));
  }

  std::string config;
  IPCMsgHandler handler;
  platform::RecordingMessageTarget window;
};

TEST_F(SpotlightBusTest, AtConnectItSubscribesAndAsksForBothRetainedMessagesInOrder) {
  RawClient peer;
  ASSERT_TRUE(peerLogin(peer, port(), "pollbox-service"));
  ASSERT_TRUE(peerSubscribe(peer, "pollbox-service", "persistentInteractiveDeviceType", true));
  ASSERT_TRUE(peerSubscribe(peer, "pollbox-service", "spotlight-bussiness-persistent", true));
  ASSERT_TRUE(peer.publish("persistentInteractiveDeviceType",
                           IPCMsgHandler::businessMsg("pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["draftBox"]}})")));
  ASSERT_TRUE(peer.publish("spotlight-bussiness-persistent",
                           IPCMsgHandler::businessMsg("toolbar", R"({"order":"setLoginState","isLogin":1})")));
  ASSERT_TRUE(peerSubscribe(peer, "pollbox-service", "barrier"));  // both are taken in

  handler.setWindow(&window, "");
  connect();
  ASSERT_TRUE(window.wait_for(4, 5000));
  EXPECT_EQ(sentTo(window), (Sent{{spotlight::kMsgDraftEntrance, 1}, {spotlight::kMsgShareEntrance, 0},
                                  {spotlight::kMsgDiscussEntrance, 0}, {spotlight::kMsgLoginState, 1}}));

  // The third subscription: the tool's own topic, not kept by the broker.
  ASSERT_TRUE(peer.publish("spotlight-bussiness0",
                           IPCMsgHandler::businessMsg("toolbar", R"({"order":"showSpotlightWnd","isEbook":1})")));
  ASSERT_TRUE(window.wait_for(5, 5000));
  EXPECT_EQ(sentTo(window).back(), (std::pair<uint32_t, uintptr_t>{spotlight::kMsgShow, 1}));
  ASSERT_TRUE(peer.publish("not-for-the-tool", IPCMsgHandler::businessMsg("ebook", R"({"directives":"FocusExit"})")));
  ASSERT_TRUE(peer.publish("spotlight-bussiness0", IPCMsgHandler::businessMsg("ebook", R"({"directives":"FocusExit"})")));
  ASSERT_TRUE(window.wait_for(6, 5000));
  EXPECT_FALSE(window.wait_for(7, 300));
}

TEST_F(SpotlightBusTest, EverySendGoesOutOnItsTopicWithTheToolsHead) {
  RawClient peer;
  ASSERT_TRUE(peerLogin(peer, port(), "observer"));
  for (const char* t : {"spotlight-bussiness0", "shared-bussiness-0", "eboard-bussiness0", "kernelservice-bussiness0"})
    ASSERT_TRUE(peerSubscribe(peer, "observer", t));
  connect();

  handler.sendToolbarDirective(1325);  // no such directive: nothing
  handler.sendToolbarDirective(1327);
  handler.datacollect("000000CB", "");
  handler.insertImageToBoard("/suite/bin//cache//focus_cut_7.jpg", 540, 293, 300, 200);
  handler.sendQuestion("quick", "/suite/bin//cache//focus_cut_8.jpg", ",\"uuid\":\"G\"");
  handler.sharePicture("/suite/bin//cache//focus_cut_9.jpg");
  handler.sendBusinessMsg("spotlight", "{\"directives\":\"ZoomIn\",\"arg\":{}}");

  const std::vector<Business> wanted = {
      {"spotlight-bussiness0", "toolbar", R"({"directives":"clearScreen","arg":{"from":"focus"}})"},
      {"kernelservice-bussiness0", "datacollect",
       R"({"type":"trigger","eventid":"000000CB","moduleid":"00000004","ext":"","oid":""})"},
      {"eboard-bussiness0", "execjs",
       "javascript:window.executePdu('', '{\"sortid\":\"insertImgToWB\",\"path\":\"/suite/bin//cache//focus_cut_7.jpg\","
       "\"left\":540,\"top\":293,\"width\":300,\"height\":200}', false)"},
      {"shared-bussiness-0", "toolbar",
       R"({"directives":"sendQuestion","arg":{"wtype":"quick","picPath":"/suite/bin//cache//focus_cut_8.jpg","fullScreen":false,"uuid":"G"}})"},
      {"shared-bussiness-0", "toolbar", R"({"directives":"SharePic","arg":{"picPath":"/suite/bin//cache//focus_cut_9.jpg"}})"},
      {"shared-bussiness-0", "spotlight", R"({"directives":"ZoomIn","arg":{}})"},
  };
  for (const Business& w : wanted) {
    SCOPED_TRACE(w.data);
    Business b;
    ASSERT_TRUE(readBusiness(peer, b));
    EXPECT_EQ(b.topic, w.topic);
    EXPECT_EQ(b.type, w.type);
    EXPECT_EQ(b.data, w.data);
    EXPECT_EQ(b.reply, 0);  // the library clears it, also for the board's script
    EXPECT_EQ(b.msgType, "0064");
    EXPECT_EQ(b.sourceId, "spotlight");
    EXPECT_EQ(b.destId, "unknow");
  }
  EXPECT_TRUE(peer.quietFor(200));
}

TEST_F(SpotlightBusTest, WhileTheBrokerIsDownNothingIsKeptAndOrdersComeAfterTheReconnect) {
  RawClient peer;
  connect();
  ASSERT_EQ(broker.stop(), 0);
  ASSERT_TRUE(waitUntil([&] { return !handler.connected(); }, 5000));
  handler.sendToolbarDirective(1324);  // dropped

  // The restarted broker's port is waited for, not the old one's.
  for (auto [root, path] : {std::make_pair(platform::RootKey::CurrentUser, "Software\\FolioTest\\kbus"),
                            std::make_pair(platform::RootKey::LocalMachine, "Software\\FolioTest\\kbus")})
    if (auto key = platform::RegistryKey::open(root, path, false)) key->delete_value("mq_listen_port");
  ASSERT_TRUE(broker.start()) << broker.logText();
  ASSERT_TRUE(peerLogin(peer, port(), "toolbar"));
  ASSERT_TRUE(peerSubscribe(peer, "toolbar", "spotlight-bussiness0"));
  ASSERT_TRUE(waitUntil([&] { return handler.connected(); }, 15000));
  EXPECT_TRUE(peer.quietFor(300));
  handler.setWindow(&window, "");
  // The subscriptions are made again at the new connect.
  ASSERT_TRUE(waitUntil([&] {
    peer.publish("spotlight-bussiness0", IPCMsgHandler::businessMsg("toolbar", R"({"order":"hideSpotlightWnd"})"));
    return window.wait_for(1, 200);
  }, 5000));
  EXPECT_EQ(sentTo(window).front(), (std::pair<uint32_t, uintptr_t>{spotlight::kMsgHide, 0}));
}

}  // namespace
}  // namespace kbusd_test
