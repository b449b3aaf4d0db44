#include "kbus/broker/session.h"

#include "kbus/broker/broker_log.h"
#include "kbus/broker/connection.h"
#include "kbus/client/error_codes.h"

namespace kbusd {
namespace {

std::size_t frameBytes(const KBUS::kbus_requestMsg& frame) {
  return 62 + frame.getTopic().size() + frame.getMsgBody().size();
}

}  // namespace

bool KBSendQueue::push(const KBUS::kbus_requestMsg& frame) {
  const std::size_t size = frameBytes(frame);
  std::lock_guard<std::mutex> lock(mutex_);
  if (frames_.size() >= limit_ || bytes_ + size > kByteLimit) {
    dropped_.fetch_add(1);
    return false;
  }
  frames_.push_back(frame);
  bytes_ += size;
  return true;
}

bool KBSendQueue::pop(KBUS::kbus_requestMsg& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (frames_.empty()) return false;
  frame = std::move(frames_.front());
  frames_.pop_front();
  const std::size_t size = frameBytes(frame);
  bytes_ = bytes_ > size ? bytes_ - size : 0;
  return true;
}

std::size_t KBSendQueue::dropQosZero() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t before = frames_.size();
  std::deque<KBUS::kbus_requestMsg> kept;
  std::size_t bytes = 0;
  for (auto& f : frames_) {
    if (f.getQos() != 0) {
      bytes += frameBytes(f);
      kept.push_back(std::move(f));
    }
  }
  frames_.swap(kept);
  bytes_ = bytes;
  return before - frames_.size();
}

std::size_t KBSendQueue::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

KBBrokerSession::KBBrokerSession(KBClient* client, std::string clientId, std::size_t sendQueueLimit)
    : client_(client), clientId_(std::move(clientId)), sendQueue_(sendQueueLimit) {}

std::shared_ptr<KBConnection> KBBrokerSession::connection() const {
  std::lock_guard<std::mutex> lock(connectionLock_);
  return connection_;
}

void KBBrokerSession::setConnection(std::shared_ptr<KBConnection> connection) {
  std::lock_guard<std::mutex> lock(connectionLock_);
  socket_.store(connection ? connection->socket() : -1);
  connection_ = std::move(connection);
}

bool KBBrokerSession::clearConnectionIf(const KBConnection* expected) {
  std::lock_guard<std::mutex> lock(connectionLock_);
  if (connection_.get() != expected) return false;
  connection_.reset();
  return true;
}

bool KBBrokerSession::isOwnedBy(const KBConnection* connection) const {
  std::lock_guard<std::mutex> lock(connectionLock_);
  return connection_ && connection_.get() == connection;
}

int KBBrokerSession::socket() const { return socket_.load(); }

int sendToClient(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame) {
  if (!session.active()) {
    busLogF(kLogDebug, "(%1% : %2%)由于离线，尝试发送消息:%3%", session.socket(), session.clientId(),
         frame.toLogString());
  }
  std::shared_ptr<KBConnection> connection = session.connection();
  if (!connection) return KBUS_ERR_NETWORK;
  return connection->send(frame);
}

}  // namespace kbusd
