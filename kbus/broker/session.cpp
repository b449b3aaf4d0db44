#include "kbus/broker/session.h"

#include "kbus/broker/broker_log.h"
#include "kbus/broker/connection.h"
#include "kbus/client/error_codes.h"

namespace kbusd {
namespace {
struct ReceivedFrame {
  const KBUS::kbus_requestMsg* frame = nullptr;
  const char* text = nullptr;
  std::size_t size = 0;
};
thread_local ReceivedFrame t_received;

// toString() writes the hexadecimal fields (length, type, topic length) in lower
// case; received bytes with upper-case digits there would differ.
bool writtenAsToString(const char* text, std::size_t size) {
  if (size < static_cast<std::size_t>(KBUS::kFrameHeaderLen)) return false;
  for (std::size_t i : {6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 50u, 51u, 52u, 53u, 54u, 55u}) {
    if (text[i] >= 'A' && text[i] <= 'F') return false;
  }
  return true;
}
}  // namespace

ReceivedFrameScope::ReceivedFrameScope(const KBUS::kbus_requestMsg& frame, const char* text,
                                       std::size_t size) {
  t_received = ReceivedFrame{&frame, text, size};
}

ReceivedFrameScope::~ReceivedFrameScope() { t_received = ReceivedFrame{}; }

std::string receivedText(const KBUS::kbus_requestMsg& frame) {
  const ReceivedFrame& r = t_received;
  if (r.frame == &frame && writtenAsToString(r.text, r.size)) return std::string(r.text, r.size);
  return frame.toString();
}

std::string KBOutFrame::msgId() const { return text.substr(14, 36); }

std::string KBOutFrame::topic() const {
  KBUS::kbus_requestMsg parsed = frame();
  return parsed.getTopic();
}

KBUS::kbus_requestMsg KBOutFrame::frame() const {
  KBUS::kbus_requestMsg parsed;
  KBUS::kbus_requestMsg::toMsg(text, parsed);  // the broker wrote this text itself
  return parsed;
}

bool KBSendQueue::push(KBOutFramePtr frame) {
  const std::size_t size = frame->text.size();
  std::lock_guard<std::mutex> lock(mutex_);
  if (frames_.size() >= limit_ || bytes_ + size > kByteLimit) {
    dropped_.fetch_add(1);
    return false;
  }
  frames_.push_back(std::move(frame));
  bytes_ += size;
  return true;
}

bool KBSendQueue::popBatch(std::vector<KBOutFramePtr>& out, std::size_t maxBytes) {
  out.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t taken = 0;
  while (!frames_.empty() && (out.empty() || taken + frames_.front()->text.size() <= maxBytes)) {
    taken += frames_.front()->text.size();
    out.push_back(std::move(frames_.front()));
    frames_.pop_front();
  }
  bytes_ = bytes_ > taken ? bytes_ - taken : 0;
  return !out.empty();
}

std::size_t KBSendQueue::dropQosZero() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t before = frames_.size();
  std::deque<KBOutFramePtr> kept;
  std::size_t bytes = 0;
  for (auto& f : frames_) {
    if (f->qos != 0) {
      bytes += f->text.size();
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
