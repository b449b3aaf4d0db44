#pragma once
// Topics with their subscribers and retained frames, and the routing of published
// frames to subscriber queues. Lock order: the manager's lock before a topic's lock.
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "kbus/broker/client_registry.h"
#include "kbus/client/kbus_msg.h"

namespace kbusd {

class KBTopicObservable {
 public:
  virtual ~KBTopicObservable() = default;
  virtual int attach(KBObserver* observer) = 0;
  virtual void detach(KBObserver* observer) = 0;
  // Hands the frame to every eligible subscriber; the number that took it.
  virtual int notify(KBObserver* sender, const KBOutFramePtr& frame) = 0;
};

class KBTopic : public KBTopicObservable {
 public:
  KBTopic(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}

  const std::string& name() const { return name_; }
  bool persistent() const { return persistent_; }

  // 0, or 22 when the observer already subscribes.
  int attach(KBObserver* observer) override;
  void detach(KBObserver* observer) override;
  // Skips the sender; a qos-0 frame reaches only online subscribers.
  int notify(KBObserver* sender, const KBOutFramePtr& frame) override;

 private:
  const std::string name_;
  std::vector<KBObserver*> subscribers_;
  mutable std::shared_mutex lock_;
  const bool persistent_;
};

class KBTopicManager {
 public:
  static KBTopicManager* instance();

  // The first subscribe of a topic decides whether it is persistent. 0 or 22.
  int subscribe(KBClient* client, const std::string& topic, bool persistent);
  void unsubscribe(KBClient* client, const std::string& topic);
  // Retains the frame when the topic is persistent, then queues it for the
  // topic's subscribers other than the sender.
  void publish(KBClient* sender, const KBUS::kbus_requestMsg& frame);
  std::vector<KBUS::kbus_requestMsg> getRetainedMsgs(const std::string& topic) const;

  // Most frames a persistent topic keeps for qos-1 publications; the oldest go first.
  void setRetainedLimit(std::size_t limit);

 private:
  mutable std::shared_mutex lock_;
  std::map<std::string, std::unique_ptr<KBTopic>> topics_;
  std::map<std::string, std::deque<KBUS::kbus_requestMsg>> retained_;
  std::size_t retainedLimit_ = 1000;
};

// Publishes an application frame or a presence notice with the session's client
// as sender. Returns 0.
int routeBusinessMsg(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);

}  // namespace kbusd
