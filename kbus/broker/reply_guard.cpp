#include "kbus/broker/reply_guard.h"

#include <cstdlib>
#include <exception>
#include <vector>

#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/connection.h"
#include "platform/thread.h"

namespace kbusd {

KBReplyMsgGuard* KBReplyMsgGuard::instance() {
  static KBReplyMsgGuard guard;
  return &guard;
}

void KBReplyMsgGuard::put(KBClient* client, const KBUS::kbus_requestMsg& frame) {
  const std::string msgId = frame.getMsgId();
  busLogF(kLogDebug, "(-- : %1%)将消息%2%放入回复守护队列中", client->clientId(), msgId);
  std::lock_guard<std::mutex> lock(lock_);
  auto& entries = clients_[client];
  KBReplyMsgItem& item = entries[msgId];
  item.client = client;
  item.frame = frame;
  item.putTime = clock_.now_ms();
  if (entries.size() > kPerClientLimit) {
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->second.putTime < oldest->second.putTime) oldest = it;
    busLogF(kLogWarn, "(-- : %1%)回复守护队列已满(%2%条)，消息%3%不再重发", client->clientId(),
         kPerClientLimit, oldest->first);
    entries.erase(oldest);
  }
}

void KBReplyMsgGuard::remove(KBClient* client, const std::string& msgId) {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  if (it->second.erase(msgId) > 0) {
    busLogF(kLogDebug, "(-- : %1%)删除回复守护队列中的消息%2%", client->clientId(), msgId);
  }
  if (it->second.empty()) clients_.erase(it);
}

int KBReplyMsgGuard::resendDue() {
  std::map<KBClient*, std::map<std::string, KBReplyMsgItem>> copy;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (clients_.empty()) return 0;
    copy = clients_;
  }
  const std::int64_t now = clock_.now_ms();
  int written = 0;
  for (auto& [client, entries] : copy) {
    KBBrokerSession* session = client->session();
    if (!session->active()) {
      busLogF(kLogDebug, "(-- : %1%)因为连接未建立，不能发送回复守护队列中的消息", client->clientId());
      continue;
    }
    for (auto& [msgId, item] : entries) {
      if (std::llabs(now - item.putTime) <= kResendAgeMs) continue;
      if (!session->active()) {
        busLogF(kLogError, "(-- : %1%)因为连接未建立，不能发送回复守护队列%2%中的消息%3%",
             client->clientId(), client->clientId(), msgId);
        break;
      }
      std::shared_ptr<KBConnection> connection = session->connection();
      if (!connection) break;
      busLogF(kLogDebug, "(-- : %1%)发送回复守护队列中的消息%2%", client->clientId(), msgId);
      if (connection->send(item.frame) == 0) ++written;
    }
  }
  return written;
}

int KBReplyMsgGuard::start() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stopped_ = false;
  }
  thread_ = platform::start_thread([this] { worker(); });
  return 0;
}

void KBReplyMsgGuard::stop() {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void KBReplyMsgGuard::worker() {
  busLog(kLogInfo, "启动回复消息处理线程");
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(waitMutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stopped_; });
      if (stopped_) break;
    }
    try {
      resendDue();
    } catch (const std::exception&) {
      busLog(kLogError, "异常KBReplyMsgGuard::worker()");
    }
  }
  busLog(kLogInfo, "结束回复消息处理线程");
}

}  // namespace kbusd
