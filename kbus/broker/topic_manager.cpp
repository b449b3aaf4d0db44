#include "kbus/broker/topic_manager.h"

#include <algorithm>
#include <mutex>

#include "kbus/broker/broker_log.h"
#include "kbus/client/error_codes.h"

namespace kbusd {

int KBTopic::attach(KBObserver* observer) {
  std::unique_lock<std::shared_mutex> lock(lock_);
  if (std::find(subscribers_.begin(), subscribers_.end(), observer) != subscribers_.end())
    return KBUS_ERR_EXISTS;
  subscribers_.push_back(observer);
  return KBUS_OK;
}

void KBTopic::detach(KBObserver* observer) {
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto it = std::find(subscribers_.begin(), subscribers_.end(), observer);
  if (it != subscribers_.end()) subscribers_.erase(it);
}

int KBTopic::notify(KBObserver* sender, const KBOutFramePtr& frame) {
  std::shared_lock<std::shared_mutex> lock(lock_);
  int updated = 0;
  const bool qosZero = frame->qos == 0;
  for (KBObserver* observer : subscribers_) {
    if (observer == sender) continue;
    auto* client = static_cast<KBClient*>(observer);
    if (!client->online() && qosZero) continue;
    observer->update(frame);
    ++updated;
  }
  return updated;
}

KBTopicManager* KBTopicManager::instance() {
  static KBTopicManager manager;
  return &manager;
}

void KBTopicManager::setRetainedLimit(std::size_t limit) {
  std::unique_lock<std::shared_mutex> lock(lock_);
  retainedLimit_ = std::max<std::size_t>(1, limit);
}

int KBTopicManager::subscribe(KBClient* client, const std::string& topic, bool persistent) {
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto& slot = topics_[topic];
  if (!slot) slot.reset(new KBTopic(topic, persistent));
  return slot->attach(client);
}

void KBTopicManager::unsubscribe(KBClient* client, const std::string& topic) {
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto it = topics_.find(topic);
  if (it != topics_.end()) it->second->detach(client);
}

void KBTopicManager::publish(KBClient* sender, const KBUS::kbus_requestMsg& frame) {
  const std::string name = frame.getTopic();
  // Topics are never removed and keep their kind, so the topic a thread found last
  // stays valid: frames of one stream mostly go to one topic, and those skip the
  // manager's lock and the name lookup.
  struct LastTopic {
    const KBTopicManager* manager = nullptr;
    std::string name;
    KBTopic* topic = nullptr;
  };
  thread_local LastTopic last;
  KBTopic* topic = last.manager == this && last.name == name ? last.topic : nullptr;
  if (!topic) {
    std::shared_lock<std::shared_mutex> lock(lock_);
    auto it = topics_.find(name);
    if (it != topics_.end()) {
      topic = it->second.get();
      last = LastTopic{this, name, topic};
    }
  }
  if (topic && !topic->persistent()) {
    // Most topics keep nothing: no lock of the manager is needed to route.
    if (topic->notify(sender, std::make_shared<const KBOutFrame>(frame)) == 0) {
      busLogF(kLogWarn, "主题'%1%'消息没有订阅者，消息被丢弃", name);
    }
    return;
  }
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto it = topics_.find(name);
  if (it == topics_.end()) {
    busLogF(kLogWarn, "非持久化主题'%1%'消息没有订阅者，消息被丢弃", name);
    return;
  }
  topic = it->second.get();
  if (topic->persistent()) {
    auto& kept = retained_[name];
    if (frame.getQos() != 1) kept.clear();
    kept.push_back(frame);
    if (kept.size() > retainedLimit_) {
      std::size_t excess = kept.size() - retainedLimit_;
      kept.erase(kept.begin(), kept.begin() + static_cast<long>(excess));
      busLogF(kLogWarn, "持久化主题'%1%'保存的消息超过上限%2%，最早的%3%条消息被丢弃", name,
           retainedLimit_, excess);
    }
  }
  // One shared copy of the frame and its text for all subscribers.
  if (topic->notify(sender, std::make_shared<const KBOutFrame>(frame)) == 0) {
    busLogF(kLogWarn, "主题'%1%'消息没有订阅者，消息被丢弃", name);
  }
}

std::vector<KBUS::kbus_requestMsg> KBTopicManager::getRetainedMsgs(const std::string& topic) const {
  std::unique_lock<std::shared_mutex> lock(lock_);
  auto it = retained_.find(topic);
  if (it == retained_.end()) return {};
  return std::vector<KBUS::kbus_requestMsg>(it->second.begin(), it->second.end());
}

int routeBusinessMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  KBTopicManager::instance()->publish(session.client(), frame);
  return 0;
}

}  // namespace kbusd
