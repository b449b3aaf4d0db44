#pragma once
// The registry of clients by client id. A client record and its session are made
// at the first registration of that id and kept for the life of the process (the
// number of distinct ids is that of the suite's programs), so pointers to them
// stay valid in every queue.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "kbus/broker/session.h"
#include "kbus/client/kbus_msg.h"

namespace kbusd {

// A subscriber of a topic.
class KBObserver {
 public:
  virtual ~KBObserver() = default;
  virtual void update(const KBOutFramePtr& frame) = 0;
};

class KBClient : public KBObserver {
 public:
  KBClient(const std::string& clientId, std::size_t sendQueueLimit);

  const std::string& clientId() const { return clientId_; }
  bool online() const { return online_.load(); }
  void setOnline(bool value) { online_.store(value); }
  KBBrokerSession* session() const { return session_.get(); }

  // Queues the frame for this client and wakes the output worker.
  void update(const KBOutFramePtr& frame) override;

 private:
  const std::string clientId_;
  std::atomic<bool> online_{false};
  std::unique_ptr<KBBrokerSession> session_;
};

class KBClientManager {
 public:
  static KBClientManager* instance();

  KBClient* find(const std::string& clientId) const;
  // Returns the client of that id, creating it when absent; `created` tells which.
  KBClient* findOrAdd(const std::string& clientId, std::size_t sendQueueLimit, bool& created);
  // Ids, in id order, of the clients that are online.
  std::vector<std::string> getOnlineClientIds() const;

 private:
  mutable std::shared_mutex lock_;
  std::map<std::string, std::unique_ptr<KBClient>> clients_;
};

}  // namespace kbusd
