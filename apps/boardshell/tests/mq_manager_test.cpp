#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "apps/boardshell/mq_manager.h"
#include "platform/qt/dpi_awareness.h"
#include "proto/kbusMsg.pb.h"

namespace {

struct Received {
    std::string key;
    Json::Value value;
};

KBUS::kbus_requestMsg frame(int type, const std::string& protocol, const std::string& body) {
    return KBUS::kbus_requestMsg(type, "shared-bussiness-0", body, 0, 0, protocol);
}

TEST(MQManager, OnReadTurnsApplicationFramesIntoKeyAndValue) {
    MQManager mq;
    std::vector<Received> got;
    mq.setMessageCallback([&](const std::string& key, Json::Value& value) {
        if (key == "boom")
            throw std::runtime_error("handler failed");
        got.push_back({key, value});
    });

    EXPECT_EQ(mq.onRead(frame(200, "0201", MQManager::businessBody("Toolbar", "{}"))), 0);
    EXPECT_TRUE(got.empty()) << "only type 100 is an application frame";

    mq.onRead(frame(100, "0201", MQManager::businessBody("Toolbar", R"({"directives":"pen","arg":{}})")));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].key, "toolbar");
    EXPECT_EQ(got[0].value["directives"].asString(), "pen");

    mq.onRead(frame(100, "0101", R"({"msgType":"Home","directives":"x"})"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].key, "home");
    EXPECT_EQ(got[1].value["directives"].asString(), "x");

    // Text that is not JSON, or whose type word is no text, reaches no handler; a
    // failing handler drops that frame only.
    mq.onRead(frame(100, "0101", "not json at all"));
    mq.onRead(frame(100, "0201", MQManager::businessBody("toolbar", R"({"directives":"pen","arg":{"pen":{"thickness":1e999}}})")));
    mq.onRead(frame(100, "0201", "\x0a\xff\xff"));
    EXPECT_EQ(mq.onRead(frame(100, "0101", R"({"msgType":{"a":1}})")), 0);
    EXPECT_EQ(mq.onRead(frame(100, "0201", MQManager::businessBody("boom", "{}"))), 0);
    EXPECT_EQ(got.size(), 2u);
    mq.onRead(frame(100, "0201", MQManager::businessBody("AIBoard", "[1]")));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].key, "aiboard");
    EXPECT_TRUE(got[2].value.isArray());
    // The value arrives as it was sent: reading it adds no member.
    mq.onRead(frame(100, "0201", MQManager::businessBody("toolbar", R"({"arg":{}})")));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].value.getMemberNames(), std::vector<std::string>{"arg"});

    mq.setMessageCallback({});
    mq.onRead(frame(100, "0201", MQManager::businessBody("toolbar", "{}")));
    EXPECT_EQ(got.size(), 4u);
}

TEST(MQManager, DetachingWaitsForTheCallInFlight) {
    MQManager mq;
    std::atomic<bool> entered{false}, finished{false};
    mq.setMessageCallback([&](const std::string&, Json::Value&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    std::thread session([&] { mq.onRead(frame(100, "0201", MQManager::businessBody("toolbar", "{}"))); });
    while (!entered)
        std::this_thread::yield();
    mq.setMessageCallback({});
    EXPECT_TRUE(finished) << "the callback was detached while still running";
    session.join();
}

TEST(MQManager, MessageTextsAndHead) {
    KBUS::BusinessMsg msg;
    ASSERT_TRUE(msg.ParseFromString(MQManager::businessBody("datacollect", "d")));
    EXPECT_EQ(msg.msghead().msgtype(), "0064");
    EXPECT_EQ(msg.msghead().sourceid(), "inkSlate");
    EXPECT_EQ(msg.msghead().destid(), "unknow");
    EXPECT_EQ(msg.msghead().timestamp(), "");
    EXPECT_EQ(msg.msghead().checksum(), "");
    EXPECT_EQ(msg.type(), "datacollect");

    EXPECT_EQ(MQManager::usageEventText("00000002", "0000001C", "", "u42"),
              R"({"type":"trigger","eventid":"00000002","moduleid":"0000001C","ext":"","oid":"u42"})");
    EXPECT_EQ(MQManager::usageEventText("0000000D", "0000001C", R"({"info":"a"})", ""),
              R"({"type":"trigger","eventid":"0000000D","moduleid":"0000001C","ext":{"info":"a"},"oid":""})");
    // Inserted texts are escaped, so an odd user id cannot break the report.
    const std::string odd = MQManager::usageEventText("1", "2", "", "a\"b\\c\n");
    EXPECT_EQ(odd, R"({"type":"trigger","eventid":"1","moduleid":"2","ext":"","oid":"a\"b\\c\n"})");
    EXPECT_EQ(MQManager::userInfoRequestText("folioboard"),
              R"({"directives":"homeRequestUserInfo","from":"folioboard"})");
    EXPECT_EQ(MQManager::userInfoRequestText("x\"y"), R"({"directives":"homeRequestUserInfo","from":"x\"y"})");

    Json::Value state;
    state["directives"] = "whiteboardState";
    state["arg"]["state"] = 0;
    EXPECT_EQ(compactJson(state), "{\"arg\":{\"state\":0},\"directives\":\"whiteboardState\"}\n");
}

TEST(MQManager, AppExitFromABusThreadEndsTheEventLoopWithZero) {
    int argc = 1;
    char name[] = "boardshell_tests";
    char* argv[] = {name, nullptr};
    platform::make_dpi_aware();
    QCoreApplication app(argc, argv);
    MQManager mq;
    std::thread bus([&] { mq.onAppExit(3); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(app.exec(), 0);
    bus.join();
}

TEST(MQManager, SendsNothingAndRunsNoHookBeforeTheBusIsUp) {
    MQManager mq;
    int hooks = 0;
    mq.setConnectHook([&] { ++hooks; });
    mq.publish("x", "t", 0);
    mq.datacollect("1", "2", "3", "");
    EXPECT_FALSE(mq.isConnected());
    EXPECT_EQ(hooks, 0);
}

}  // namespace
