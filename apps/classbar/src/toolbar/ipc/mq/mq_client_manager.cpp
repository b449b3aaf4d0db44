#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"

#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/classbar/src/toolbar/ipc/mq/toolbar_messages.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "kbus/client/kbus_client.h"
#include "logging/log_stream.h"
#include "platform/debug_sink.h"
#include "platform/paths.h"
#include "proto/kbusMsg.pb.h"

#include <chrono>

namespace {
constexpr int kBusinessType = 100;
constexpr const char* kBusinessProtocol = "0201";
constexpr const char* kPlainProtocol = "0101";
}  // namespace

MqClientManager& MqClientManager::instance() {
  static MqClientManager manager;
  return manager;
}

MqClientManager::MqClientManager() = default;

// The bus client is never torn down while the program runs; at process exit its
// threads are stopped before the callback goes.
MqClientManager::~MqClientManager() { shutdown(); }

std::string MqClientManager::defaultConfigPath() {
  return platform::program_dir() + "/config/config.xml";
}

void MqClientManager::connect(const std::string& configPath) {
  shutdown();
  callback_ = std::make_unique<MsgCallback>();
  client_ = std::make_unique<KBUS::kbus_client>(configPath, callback_.get());
  callback_->setClient(client_.get());
  int rc = client_->init();
  if (afterInit_) afterInit_();
  if (rc != 0) {
    platform::debug_output(KBUS::getErrorText(rc));
    return;
  }
  rc = client_->login();
  if (rc != 0) platform::debug_output(KBUS::getErrorText(rc));
}

void MqClientManager::shutdown() {
  if (client_) client_->fini();
  setDisconnected();
}

void MqClientManager::fillMsgHead(KBUS::MsgHead* head) {
  head->set_msgtype("0064");
  head->set_sourceid("toolbar");
  head->set_destid("");
  head->set_timestamp("");
  head->set_checksum("");
}

std::string MqClientManager::businessMsg(const std::string& typeWord, const std::string& data) {
  KBUS::BusinessMsg msg;
  auto* head = new KBUS::MsgHead;
  fillMsgHead(head);
  msg.set_allocated_msghead(head);
  msg.set_type(typeWord);
  msg.set_data(data);
  std::string payload;
  msg.SerializeToString(&payload);
  return payload;
}

int MqClientManager::send(const PendingMsg& m) {
  if (!client_) return KBUS::KBUS_ERR_NOT_CONNECTED;
  return client_->publish(
      KBUS::kbus_requestMsg(kBusinessType, m.topic, m.payload, m.replyFlag, 0, kBusinessProtocol),
      2147483647);
}

bool MqClientManager::isRetainedTopic(const std::string& topic) {
  if (topic == kToolbarStateTopic) return true;
  for (const auto& t : MsgCallback::kTopics)
    if (t.second && topic == t.first) return true;
  return false;
}

void MqClientManager::queue(PendingMsg msg) {
  if (isRetainedTopic(msg.topic)) ++retainedCount_[msg.topic];
  pending_.push_back(std::move(msg));
  while (pending_.size() > kMaxPending && dropOldest()) {
  }
}

// A bus that stays away must not make the queue grow without end. What goes is the
// oldest message but the latest word of a retained topic: a program that starts
// later asks the broker for that word (the writing board for the toolbar's height),
// while older words of such a topic only describe states that came before it.
bool MqClientManager::dropOldest() {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    auto count = retainedCount_.find(it->topic);
    if (count != retainedCount_.end()) {
      if (count->second == 1) continue;  // the only word of its topic, so its latest: kept
      --count->second;
    }
    if (dropped_++ == 0)
      LOGS_WARN << "MqClientManager: the bus is away and " << kMaxPending
                << " messages wait; the oldest are dropped, the latest word of each retained topic is kept"
                << std::endl;
    pending_.erase(it);
    return true;
  }
  return false;
}

void MqClientManager::recountRetained() {
  retainedCount_.clear();
  for (const PendingMsg& m : pending_)
    if (isRetainedTopic(m.topic)) ++retainedCount_[m.topic];
}

void MqClientManager::publish(const std::string& payload, const std::string& topic, int replyFlag) {
  PendingMsg msg{payload, topic, replyFlag};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!client_ || !connected_.load()) {
      queue(std::move(msg));
      return;
    }
  }
  if (send(msg) != KBUS::KBUS_ERR_NOT_CONNECTED) return;
  // The connection went down between the check and the send: keep the message for
  // the next connect, unless that connect has already been made.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connected_.load() || send(msg) == KBUS::KBUS_ERR_NOT_CONNECTED) queue(std::move(msg));
}

void MqClientManager::sendBusinessMsg(const std::string& typeWord, const std::string& data,
                                      const std::string& topic, int replyFlag) {
  publish(businessMsg(typeWord, data), topic, replyFlag);
}

void MqClientManager::sendDataCollect(const std::string& eventId, const std::string& moduleId,
                                      const std::string& oid) {
  sendBusinessMsg("datacollect", usageEvent(eventId, moduleId, oid), kUsageTopic, 0);
}

void MqClientManager::sendDataCollectJson(const std::string& json) {
  sendBusinessMsg("datacollect", json, kUsageTopic, 0);
}

void MqClientManager::sendPenEraserState(const std::string& word) {
  const PenEraserState state = WndController::instance().penEraserStateCopy();
  sendBusinessMsg("toolbar", toolbarStateMessage(word, state), kToolbarStateTopic, 1);
}

void MqClientManager::publishPlain(const std::string& payload, const std::string& topic) {
  if (client_ && connected_.load())
    client_->publish(KBUS::kbus_requestMsg(kBusinessType, topic, payload, 0, 0, kPlainProtocol));
}

void MqClientManager::flushPending() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!pending_.empty()) {
    std::deque<PendingMsg> batch;
    batch.swap(pending_);
    retainedCount_.clear();
    lock.unlock();
    size_t sent = 0;
    while (sent < batch.size() && send(batch[sent]) != KBUS::KBUS_ERR_NOT_CONNECTED) ++sent;
    lock.lock();
    if (sent < batch.size()) {
      // Lost the connection: the rest goes back in front of what came meanwhile.
      pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin() + sent),
                      std::make_move_iterator(batch.end()));
      recountRetained();
      return;
    }
  }
  if (dropped_ > 0)
    LOGS_WARN << "MqClientManager: " << dropped_ << " messages were dropped while the bus was away" << std::endl;
  dropped_ = 0;
  connected_.store(true);
  connectedChanged_.notify_all();
}

void MqClientManager::setDisconnected() {
  std::lock_guard<std::mutex> lock(mutex_);
  connected_.store(false);
  connectedChanged_.notify_all();
}

bool MqClientManager::waitConnected(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return connectedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [this] { return connected_.load(); });
}

int MqClientManager::publishNow(const std::string& payload, const std::string& topic,
                                int replyFlag) {
  return send(PendingMsg{payload, topic, replyFlag});
}

size_t MqClientManager::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

std::deque<PendingMsg> MqClientManager::pendingMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

void MqClientManager::clearPending() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
  retainedCount_.clear();
  dropped_ = 0;
}
