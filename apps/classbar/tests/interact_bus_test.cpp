// The interaction dialog's commands and other programs' "SendInteractMsg" words, seen
// on the wire: the toolbar's own bus client publishes through a private kbusd to a
// hand-driven peer on the shared topic and the usage topic.
#include <json/json.h>

#include <chrono>
#include <thread>

#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/tests/page_bus_support.h"
#include "platform/qt/screen_grabber.h"

using namespace tbtest;

namespace {

// "U <event id>" for a usage report, "<type> <directive>[ <wtype>]" for a toolbar
// directive, "<type> <data>" for the rest.
std::string summary(const WireMsg& m) {
  Json::Value v;
  Json::Reader().parse(m.data, v);
  if (m.topic == kUsageTopic) return "U " + v["eventid"].asString();
  if (m.type == "toolbar") {
    std::string s = "toolbar " + v["directives"].asString();
    if (v["arg"].isObject() && v["arg"]["wtype"].isString()) s += " " + v["arg"]["wtype"].asString();
    return s;
  }
  return m.type + " " + m.data;
}

class InteractBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus = new PageOnBus;
    if (!bus->start(error)) error = error.empty() ? "start failed" : error;
    else if (!kbusd_test::peerSubscribe(bus->peer, "peer", kSharedTopic))
      error = "the peer could not subscribe to " + std::string(kSharedTopic);
    platform::ScreenGrabber::install(&grabber);
  }
  static void TearDownTestSuite() {
    platform::ScreenGrabber::install(nullptr);
    delete bus;
    bus = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error.empty()) << error;
    root = bus->root;
    ClassStatus::instance().setTeachState(1);
    bus->drain();
  }
  void TearDown() override {
    ClassStatus::instance().setTeachState(0);
    EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
  }

  // The next `count` messages that reached the peer (without the peer's own words),
  // then whatever more comes before the wire is quiet for 150 ms. The page's event
  // loop turns meanwhile.
  std::vector<std::string> received(size_t count) {
    std::vector<std::string> out;
    WireMsg m;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < (out.size() < count ? 5000 : 150)) {
      settle();
      if (!bus->next(m, 20)) continue;
      since.restart();
      if (m.data.find("SendInteractMsg") != std::string::npos ||
          m.data.find("ctrlWndChanged") != std::string::npos)
        continue;
      out.push_back(summary(m));
    }
    return out;
  }

  static PageOnBus* bus;
  static std::string error;
  static platform::FakeScreenGrabber grabber;
  QQuickWindow* root = nullptr;
};

PageOnBus* InteractBusTest::bus = nullptr;
std::string InteractBusTest::error;
platform::FakeScreenGrabber InteractBusTest::grabber{[] {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  return img;
}()};

}  // namespace

TEST_F(InteractBusTest, EachButtonReportsAndStartsItsInteractionThenSelects) {
  struct Row {
    const char* cid;
    std::vector<std::string> wire;
  };
  const Row rows[] = {
      {"btnNameList", {"U 0000002F", "ActiveNamelist {}", "U 0000002F"}},
      {"btnNameList_ex", {"U 0000002F", "ActiveNamelist {}", "U 0000002F"}},
      {"btnRandom", {"U 00000084", "OpenRandom {}", "U 00000084"}},
      {"btnRandom_ex", {"U 00000084", "OpenRandom {}", "U 00000084"}},
      {"btnPk", {"U 000000CA", "OpenPkBoard {}", "U 000000CA"}},
      {"btnPk_ex", {"U 000000CA", "OpenPkBoard {}", "U 000000CA"}},
      {"btnAll", {"toolbar sendQuestion all", "U 00000002"}},
      {"btnGroup", {"toolbar sendQuestion group", "U 00000003"}},
      {"btnQuick", {"toolbar sendQuestion quick", "U 00000004"}},
      {"btnDiscuss", {"toolbar sendQuestion discuss"}},
      {"btnVote", {"toolbar sendQuestion vote", "U 00000005"}},
      {"btnShare", {"toolbar SharePic"}},
      {"btnDraft", {"toolbar sendQuestion draft"}},
      {"btnReport", {"toolbar sendQuestion report", "U 0000002E"}},
      {"btnLock", {"toolbar LockScreen", "U 00000095"}},
      {"btnUnLock", {"toolbar UnlockScreen", "U 00000094"}},
      {"btnBeginBoardcasting", {"toolbar StartBroadcasting", "U 00000096"}},
      {"btnEndBoardcasting", {"toolbar EndBroadcasting", "U 00000097"}},
      {"btnMonitoring", {"toolbar startScreenMonitor", "U 00000093"}},
      {"btnUnknown", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cid);
    QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "pen"));
    QmlController::instance().sendEvent("dlgInteract", row.cid, "");
    EXPECT_EQ(received(row.wire.size()), row.wire);
    EXPECT_EQ(root->property("currentTool").toString(), "select");
  }
}

TEST_F(InteractBusTest, PeerWordsRunInRequestOrderAroundADialogPress) {
  const auto word = [&](const char* type) {
    return bus->peer.publish(kSharedTopic, MqClientManager::businessMsg(
        "toolbar", std::string("{\"directives\":\"SendInteractMsg\",\"args\":{\"type\":\"") + type + "\"}}"));
  };
  LogLines::clear();
  ASSERT_TRUE(word("random"));
  ASSERT_TRUE(word("scLock"));
  ASSERT_TRUE(word("exit"));
  // Once the bus thread has handled the last word, a press on the GUI thread comes
  // after all three (the page's event loop has not turned meanwhile).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (LogLines::count("MsgCallback::onRead()---SendInteractMsg---type=exit") == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  QmlController::instance().sendEvent("dlgInteract", "btnPk", "");
  settle();
  ASSERT_TRUE(word("boardcastingEnd"));
  std::vector<std::string> shared;
  for (const std::string& s : received(10))
    if (s.compare(0, 2, "U ") != 0) shared.push_back(s);
  EXPECT_EQ(shared, (std::vector<std::string>{"OpenRandom {}", "toolbar LockScreen", "toolbar Exit",
                                              "OpenPkBoard {}", "toolbar EndBroadcasting"}));
}
