// The broker with the bus client library on one side and hand-made frames on the
// other: login, subscriptions, both directions of publishing, retained frames,
// online users and presence.
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "testsupport/broker_fixture.h"
#include "testsupport/hand_encoded.h"
#include "kbus/client/kbus_client.h"

namespace kbusd_test {
namespace {

using KBUS::kbus_requestMsg;

// Records the callbacks; wait() blocks until a condition on the record holds.
class Recorder : public KBUS::kbus_callback {
 public:
  void onConnect(std::string&) override { update([&] { connected = true; }); }
  void onConnectFailure(std::string&, int code, std::string&) override {
    update([&] { failures.push_back(code); });
  }
  void onSubscribe(std::string&, std::string& topic) override {
    update([&] { subscribed.push_back(topic); });
  }
  int onRead(const kbus_requestMsg& msg) override {
    update([&] { read.push_back(msg); });
    return 0;
  }
  void onGetOnlineUsers(const std::vector<std::string>& ids) override {
    update([&] { online = ids; gotOnline = true; });
  }
  void onOtherUserOnlineOffline(std::string& id, int state, std::string&) override {
    update([&] { presence.push_back(id + ":" + std::to_string(state)); });
  }
  int onGetReplyMsgFailure(const kbus_requestMsg&) override { return -1; }
  void onAppExit(int) override {}

  template <class Pred>
  bool wait(Pred pred, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(ms), pred);
  }

  bool connected = false, gotOnline = false;
  std::vector<int> failures;
  std::vector<std::string> subscribed, online, presence;
  std::vector<kbus_requestMsg> read;

 private:
  template <class F>
  void update(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
    cond_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cond_;
};

class KbusdClientLibraryTest : public BrokerTest {};

TEST_F(KbusdClientLibraryTest, ExchangesFramesWithTheBroker) {
  const std::string config = home.path() + "/lib-client.xml";
  std::ofstream(config) << clientConfigXml("lib");
  Recorder events;
  KBUS::kbus_client client(config, &events);
  ASSERT_EQ(client.init(), 0);
  ASSERT_EQ(client.login(), 0);
  ASSERT_TRUE(events.wait([&] { return events.connected; }));

  RawClient peer;
  ASSERT_TRUE(peerLogin(peer, port(), "peer"));
  ASSERT_TRUE(peerSubscribe(peer, "peer", "to-peer"));
  ASSERT_EQ(client.subscribe("to-lib", true), 0);
  ASSERT_EQ(client.subscribe_user_online_offline_info(), 0);
  ASSERT_TRUE(events.wait([&] { return events.subscribed.size() == 2; }));

  // Peer to library, and the retained copy of the persistent topic.
  ASSERT_TRUE(peer.publish("to-lib", "hello lib", 1));
  ASSERT_TRUE(events.wait([&] { return events.read.size() == 1; }));
  EXPECT_EQ(events.read[0].getMsgBody(), "hello lib");
  ASSERT_EQ(client.getPersistentTopicMsgs("to-lib"), 0);
  ASSERT_TRUE(events.wait([&] { return events.read.size() == 2; }));
  EXPECT_EQ(events.read[1].getMsgBody(), "hello lib");

  // Library to peer: the library clears the reply flag, so no answer comes back.
  ASSERT_EQ(client.publish(kbus_requestMsg(100, "to-peer", "hello peer", 1, 0, "0201")), 0);
  kbus_requestMsg frame;
  ASSERT_TRUE(peer.readFrameOfType(frame, 100, "to-peer"));
  EXPECT_EQ(frame.getMsgBody(), "hello peer");
  EXPECT_EQ(frame.getReply(), 0);

  ASSERT_EQ(client.getOnlineUsers(), 0);
  ASSERT_TRUE(events.wait([&] { return events.gotOnline; }));
  EXPECT_EQ(events.online, (std::vector<std::string>{"lib", "peer"}));

  peer.close();
  ASSERT_TRUE(events.wait([&] { return !events.presence.empty(); }));
  EXPECT_EQ(events.presence.back(), "peer:1");
  client.fini();
}

TEST_F(KbusdClientLibraryTest, RefusedLoginReportsBadCredentials) {
  const std::string config = home.path() + "/bad-client.xml";
  std::ofstream(config) << clientConfigXml("intruder", "wrong password");
  Recorder events;
  KBUS::kbus_client client(config, &events);
  ASSERT_EQ(client.init(), 0);
  ASSERT_EQ(client.login(), 0);
  ASSERT_TRUE(events.wait([&] { return !events.failures.empty(); }));
  EXPECT_EQ(events.failures[0], 14);
  EXPECT_FALSE(events.connected);
  client.fini();
}

}  // namespace
}  // namespace kbusd_test
