#pragma once
// The toolbar's one door to the bus. It owns the bus client and its callback,
// wraps type words and JSON texts into application messages, publishes them while
// the bus is connected and keeps them, in order, while it is not (the latest word
// of each retained topic always, the others up to a bound). At each connect
// the callback subscribes and queues its start-up requests, then flushPending()
// sends everything queued and marks the bus connected, both under the pending
// lock, so no message is left behind and none overtakes an earlier one.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace KBUS {
class kbus_client;
class MsgHead;
}  // namespace KBUS
class MsgCallback;

struct PendingMsg {
  std::string payload;  // the serialised KBUS::BusinessMsg
  std::string topic;
  int replyFlag = 0;
};

class MqClientManager {
 public:
  static MqClientManager& instance();

  // The program's bus configuration: <program folder>/config/config.xml.
  static std::string defaultConfigPath();

  // Creates the callback and the client, init, login. Failures go to the debugger
  // output; the toolbar then runs on without a bus and keeps what it sends. A
  // second call replaces the client (the process has one).
  void connect(const std::string& configPath = defaultConfigPath());
  // Runs in connect() once the client is set up, before its login: the bus library
  // has installed its own crash filter then, and the program puts its own back
  // before the first word on the bus.
  void setAfterInit(std::function<void()> afterInit) { afterInit_ = std::move(afterInit); }

  static void fillMsgHead(KBUS::MsgHead* head);
  // The serialised application message as the toolbar sends it.
  static std::string businessMsg(const std::string& typeWord, const std::string& data);

  void publish(const std::string& payload, const std::string& topic, int replyFlag);
  void sendBusinessMsg(const std::string& typeWord, const std::string& data,
                       const std::string& topic, int replyFlag);
  void sendDataCollect(const std::string& eventId, const std::string& moduleId,
                       const std::string& oid = std::string());
  void sendDataCollectJson(const std::string& json);
  // The pen and eraser state of the window in front under `word` ("select", "pen",
  // "eraser") on "toolbar-state-persistent", which the boards follow.
  void sendPenEraserState(const std::string& word);
  // A JSON text sent without the application schema (protocol "0101").
  void publishPlain(const std::string& payload, const std::string& topic);

  // Called by the callback once a connection is up and its own requests are queued:
  // sends the queue in order and marks the bus connected. When the connection is
  // lost meanwhile, what was not sent stays queued, first in line.
  void flushPending();
  void setDisconnected();
  bool isConnected() const { return connected_.load(); }
  // Waits until the bus is connected; false after `timeoutMs`.
  bool waitConnected(int timeoutMs);
  // Publishes at once without queueing; the bus client's result (0 when sent).
  int publishNow(const std::string& payload, const std::string& topic, int replyFlag);

  // Messages kept while the bus is away: the latest word of each retained topic
  // always, the others up to this many in all; beyond, the oldest of the others go
  // (one line when the dropping starts, one with their number at the next connect).
  static constexpr size_t kMaxPending = 1000;
  // Topics whose last word the broker keeps for programs that ask for it later: the
  // pen state and the toolbar's persistent topics (its display word's among them).
  static bool isRetainedTopic(const std::string& topic);
  size_t pendingCount() const;
  std::deque<PendingMsg> pendingMessages() const;
  // Drops what is queued (tests start each case from an empty queue).
  void clearPending();
  KBUS::kbus_client* client() const { return client_.get(); }
  MsgCallback* callback() const { return callback_.get(); }

  // Stops the bus client's threads; the object can connect again afterwards.
  void shutdown();

 private:
  MqClientManager();
  ~MqClientManager();
  int send(const PendingMsg& msg);
  // Under mutex_: appends to the queue and drops beyond kMaxPending.
  void queue(PendingMsg msg);
  // Under mutex_: drops the oldest message that is not the latest of a retained
  // topic; false when there is none.
  bool dropOldest();
  // Under mutex_: the retained topics' counts after pending_ was changed wholesale.
  void recountRetained();

  std::unique_ptr<MsgCallback> callback_;
  std::unique_ptr<KBUS::kbus_client> client_;
  std::function<void()> afterInit_;
  mutable std::mutex mutex_;  // guards pending_ and the changes of connected_
  std::condition_variable connectedChanged_;
  std::deque<PendingMsg> pending_;
  std::map<std::string, size_t> retainedCount_;  // under mutex_: pending words per retained topic
  size_t dropped_ = 0;  // under mutex_: messages dropped since the last flush
  std::atomic<bool> connected_{false};
};

inline constexpr const char* kSharedTopic = "shared-bussiness-0";
inline constexpr const char* kUsageTopic = "kernelservice-bussiness0";
inline constexpr const char* kToolbarStateTopic = "toolbar-state-persistent";
