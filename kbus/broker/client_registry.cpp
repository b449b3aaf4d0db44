#include "kbus/broker/client_registry.h"

#include "kbus/broker/broker_log.h"
#include "kbus/broker/stream_workers.h"

namespace kbusd {

KBClient::KBClient(const std::string& clientId, std::size_t sendQueueLimit)
    : clientId_(clientId), session_(new KBBrokerSession(this, clientId, sendQueueLimit)) {}

void KBClient::update(const KBOutFramePtr& out) {
  KBSendQueue& queue = session_->sendQueue();
  if (!queue.push(out)) {
    // Log the first drop and then every thousandth, with the running count.
    std::uint64_t dropped = queue.dropped();
    if (dropped == 1 || dropped % 1000 == 0) {
      busLogF(kLogWarn, "订阅者'%1%'发送缓冲区已满(%2%条)，主题消息'%3% : %4%'被丢弃，累计丢弃%5%条",
           clientId_, queue.count(), out->topic(), out->msgId(), dropped);
    }
    return;
  }
  if (busLogWanted(kLogDebug)) {
    busLogF(kLogDebug, "将主题消息'%1% : %2%'放入订阅者'%3%'发送缓冲区中", out->topic(), out->msgId(),
            clientId_);
  }
  KBOutputStreamNotifier::instance()->schedule(session_.get());
}

KBClientManager* KBClientManager::instance() {
  static KBClientManager manager;
  return &manager;
}

KBClient* KBClientManager::find(const std::string& clientId) const {
  std::shared_lock<std::shared_mutex> lock(lock_);
  auto it = clients_.find(clientId);
  return it == clients_.end() ? nullptr : it->second.get();
}

KBClient* KBClientManager::findOrAdd(const std::string& clientId, std::size_t sendQueueLimit,
                                     bool& created) {
  {
    std::shared_lock<std::shared_mutex> lock(lock_);
    auto it = clients_.find(clientId);
    if (it != clients_.end()) {
      created = false;
      return it->second.get();
    }
  }
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto& slot = clients_[clientId];
  created = !slot;
  if (!slot) slot.reset(new KBClient(clientId, sendQueueLimit));
  return slot.get();
}

std::vector<std::string> KBClientManager::getOnlineClientIds() const {
  std::shared_lock<std::shared_mutex> lock(lock_);
  std::vector<std::string> ids;
  for (const auto& [id, client] : clients_)
    if (client->online()) ids.push_back(id);
  return ids;
}

}  // namespace kbusd
