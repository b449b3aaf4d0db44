#pragma once
// The real toolbar page with the process's bus client connected to a private kbusd,
// and a hand-driven peer on the topics where the page's taps end up: the pen and
// eraser state the boards follow, the usage reports, the boards' shared topic, the
// core service, the assistant, the presentation add-in and the focus tool. One per
// process (a process has one bus client and one page).
#include <fstream>
#include <string>
#include <vector>

#include "apps/classbar/tests/page_support.h"
#include "proto/kbusMsg.pb.h"
#include "testsupport/broker_process.h"
#include "testsupport/hand_encoded.h"

namespace tbtest {

// An application message as the peer received it.
struct WireMsg {
  std::string topic, type, msgType, sourceId, data;
};

class PageOnBus {
 public:
  ~PageOnBus() {
    MqClientManager::instance().shutdown();
    peer.close();
    if (broker.running()) broker.stop();
  }

  // Broker, page, the toolbar's connection and the peer; on failure false with the reason.
  bool start(std::string& error) {
    using namespace kbusd_test;
    if (!broker.start()) return error = "kbusd did not start: " + broker.logText(), false;
    if (!peerLogin(peer, broker.port(), "peer"))
      return error = "the peer could not log in", false;
    for (const char* topic : {kToolbarStateTopic, kUsageTopic, kSharedTopic, "core-service",
                              "tivra-bussiness-0", "pptaddin-bussiness-0", "spotlight-bussiness0"})
      if (!peerSubscribe(peer, "peer", topic))
        return error = std::string("the peer could not subscribe to ") + topic, false;
    root = loadPage(96.0);
    if (!root) return error = "the page did not load", false;
    const std::string config = home.path() + "/toolbar.xml";
    if (!(std::ofstream(config) << clientConfigXml("toolbar")))
      return error = "cannot write " + config, false;
    MqClientManager::instance().connect(config);
    if (!MqClientManager::instance().waitConnected(10000))
      return error = "the toolbar did not connect", false;
    drain();
    return true;
  }

  // The next application message within `timeoutMs`.
  bool next(WireMsg& out, int timeoutMs = 5000) {
    KBUS::kbus_requestMsg frame;
    if (!peer.readFrameOfType(frame, 100, "", timeoutMs)) return false;
    KBUS::BusinessMsg msg;
    if (!msg.ParseFromString(frame.getMsgBody())) return false;
    out = {frame.getTopic(), msg.type(), msg.msghead().msgtype(), msg.msghead().sourceid(),
           msg.data()};
    return true;
  }

  // The messages up to and including the first on `topic`; empty when that one did
  // not come within `timeoutMs`.
  std::vector<WireMsg> until(const std::string& topic, int timeoutMs = 5000) {
    std::vector<WireMsg> got;
    WireMsg m;
    while (next(m, timeoutMs)) {
      got.push_back(m);
      if (m.topic == topic) return got;
    }
    return {};
  }

  // Reads until the wire has been quiet for `quietMs` (at most a few seconds).
  void drain(int quietMs = 200) {
    for (int i = 0; i < 20 && !peer.quietFor(quietMs); ++i) {
    }
  }

  kbusd_test::TempHome home;  // first: the broker and the page live inside it
  kbusd_test::BrokerProcess broker{home.path() + "/bin"};
  kbusd_test::RawClient peer;
  QQuickWindow* root = nullptr;
};

// A test suite on one PageOnBus, started with the suite; any QML warning fails a test.
class PageOnBusSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus = new PageOnBus;
    if (!bus->start(error)) error = error.empty() ? "start failed" : error;
  }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(error.empty()) << error; }
  void TearDown() override { EXPECT_EQ(qmlWarnings(), std::vector<std::string>()); }

  inline static PageOnBus* bus = nullptr;
  inline static std::string error;
};

}  // namespace tbtest
