#pragma once
// A callback that records every event as one line of text and lets tests wait for
// lines.
#include "kbus/client/kbus_client.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kbustest {

class RecordingCallback : public KBUS::kbus_callback {
 public:
  void onConnect(std::string& id) override { add("connect " + id); }
  void onConnectFailure(std::string& id, int code, std::string& text) override {
    add("connectFailure " + id + " " + std::to_string(code) + " " + text);
  }
  void onConnectBroken(std::string& id, int code, std::string&) override {
    add("connectBroken " + id + " " + std::to_string(code));
  }
  void onDisconnect(std::string& id) override { add("disconnect " + id); }
  void onDisconnectFailure() override { add("disconnectFailure"); }
  void onSubscribe(std::string& id, std::string& topic) override { add("subscribe " + id + " " + topic); }
  void onSubscribeFailure(std::string& id, std::string& topic, int code, std::string& text) override {
    add("subscribeFailure " + id + " " + topic + " " + std::to_string(code) + " " + text);
  }
  void onUnsubscribe(std::string& id, std::string& topic) override { add("unsubscribe " + id + " " + topic); }
  void onUnsubscribeFailure(std::string& id, std::string& topic, int code, std::string&) override {
    add("unsubscribeFailure " + id + " " + topic + " " + std::to_string(code));
  }
  int onRead(const KBUS::kbus_requestMsg& msg) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reads.push_back(msg);
    }
    add("read " + msg.getTopic());
    return 0;
  }
  void onGetOnlineUsers(const std::vector<std::string>& ids) override {
    std::string s = "users";
    for (const auto& i : ids) s += " " + i;
    add(s);
  }
  void onOtherUserOnlineOffline(std::string& id, int state, std::string& desc) override {
    add("presence " + id + " " + std::to_string(state) + " " + desc);
  }
  void onGetReplyMsg(const KBUS::kbus_requestMsg& msg) override { add("reply " + std::to_string(msg.getMsgType())); }
  int onGetReplyMsgFailure(const KBUS::kbus_requestMsg& msg) override {
    add("replyFailure " + msg.getMsgId());
    return replyFailureVerdict;
  }
  void onServerInfo(std::string& address, unsigned int port) override {
    add("serverInfo " + address + " " + std::to_string(port));
  }
  void onAppExit(int code) override { add("appExit " + std::to_string(code)); }

  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::size_t count(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& e : events_) n += e.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  bool waitFor(const std::string& prefix, std::size_t times = 1, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      std::size_t n = 0;
      for (const auto& e : events_) n += e.compare(0, prefix.size(), prefix) == 0;
      return n >= times;
    });
  }
  std::thread::id threadOf(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < events_.size(); ++i)
      if (events_[i].compare(0, prefix.size(), prefix) == 0) return threads_[i];
    return {};
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    threads_.clear();
    reads.clear();
  }

  int replyFailureVerdict = 0;
  std::vector<KBUS::kbus_requestMsg> reads;  // guarded by mutex_ (read after waitFor)

 private:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
    threads_.push_back(std::this_thread::get_id());
    cond_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
};

}  // namespace kbustest
