#include "kbus/broker/stream_workers.h"

#include <exception>
#include <string>
#include <vector>

#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/connection.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/reply_guard.h"
#include "kbus/broker/session.h"
#include "platform/thread.h"

namespace kbusd {
namespace {
constexpr int kWaitMs = 1000;
// Most frame text gathered into one write by deliver().
constexpr std::size_t kDeliverBatchBytes = 64u << 10;

// While the input worker dispatches the frames of one connection, the sessions
// that get frames are collected here instead of waking the output worker; the
// input worker writes them out itself once the frames are dispatched (one write
// per subscriber for the whole batch, and no thread hand-off on the way).
thread_local std::vector<KBBrokerSession*>* t_collected = nullptr;

class InlineDelivery {
 public:
  InlineDelivery() { t_collected = &sessions_; }
  ~InlineDelivery() {
    t_collected = nullptr;
    // Left over only when dispatch threw: the output worker takes them.
    for (KBBrokerSession* session : sessions_) KBOutputStreamNotifier::instance()->requeue(session);
  }
  void run() {
    t_collected = nullptr;
    while (!sessions_.empty()) {
      KBBrokerSession* session = sessions_.back();
      sessions_.pop_back();
      KBOutputstreamHandler::deliver(session);
    }
  }

 private:
  std::vector<KBBrokerSession*> sessions_;
};
}  // namespace

KBInputStreamNotifier* KBInputStreamNotifier::instance() {
  static KBInputStreamNotifier notifier;
  return &notifier;
}

KBOutputStreamNotifier* KBOutputStreamNotifier::instance() {
  static KBOutputStreamNotifier notifier;
  return &notifier;
}

void KBOutputStreamNotifier::schedule(KBBrokerSession* session) {
  // A plain read first: during a batch the session is mostly scheduled already. A
  // frame queued before this call is seen by the delivery that cleared the flag,
  // because both go through the send queue's lock.
  if (session->outputScheduled.load(std::memory_order_relaxed)) return;
  if (session->outputScheduled.exchange(true)) return;
  if (t_collected) {
    t_collected->push_back(session);
  } else {
    queue_.push(session);
  }
}

void KBOutputStreamNotifier::requeue(KBBrokerSession* session) { queue_.push(session); }

KBInputstreamHandler* KBInputstreamHandler::instance() {
  static KBInputstreamHandler handler;
  return &handler;
}

int KBInputstreamHandler::start() {
  thread_ = platform::start_thread([this] { worker(); });
  return 0;
}

void KBInputstreamHandler::stop() {
  KBInputStreamNotifier::instance()->stop();
  if (thread_.joinable()) thread_.join();
}

void KBInputstreamHandler::drain(const std::shared_ptr<KBConnection>& connection) {
  std::lock_guard<std::mutex> lock(connection->drainLock());
  drainLocked(connection);
}

bool KBInputstreamHandler::drainIfIdle(const std::shared_ptr<KBConnection>& connection) {
  if (busy_.load() || !KBInputStreamNotifier::instance()->empty()) return false;
  std::unique_lock<std::mutex> lock(connection->drainLock(), std::try_to_lock);
  if (!lock) return false;
  drainLocked(connection);
  return true;
}

void KBInputstreamHandler::drainLocked(const std::shared_ptr<KBConnection>& connection) {
  connection->beginDrain();
  KBBrokerSession* session = connection->session();
  InlineDelivery delivery;
  KBUS::kbus_requestMsg frame;  // reused: its strings keep their memory from frame to frame
  // Only the connection that owns the session speaks for its client. A newer
  // connection of the same client closes this one, which ends the loop below.
  const bool owner = session && session->isOwnedBy(connection.get());
  for (;;) {
    if (connection->closed()) break;
    int result = connection->detect(frame);
    if (result == KBUS_OK) {
      if (owner) {
        ReceivedFrameScope received(frame, connection->lastFrameText(), connection->lastFrameSize());
        handleClientMsg(*session, frame);
      } else {
        busLogF(kLogWarn, "(%1% : %2%)连接已被新连接取代，消息'%3%'被丢弃", connection->socket(),
                connection->clientId(), frame.getMsgId());
      }
    } else if (result == KBUS_ERR_MSG_FORMAT) {
      continue;  // logged by the detector and dropped
    } else if (result == KBConnection::kStreamBroken) {
      connection->closeSocket();
      break;
    } else {
      break;  // no complete frame stored
    }
  }
  delivery.run();
  connection->resumeReading();
}

void KBInputstreamHandler::worker() {
  busLog(kLogInfo, "启动输入流处理线程");
  KBInputStreamNotifier* notifier = KBInputStreamNotifier::instance();
  for (;;) {
    std::shared_ptr<KBConnection> connection;
    if (!notifier->pop(connection, kWaitMs)) {
      if (notifier->stopped()) break;
      continue;
    }
    busy_.store(true);
    try {
      drain(connection);
    } catch (const std::exception&) {
      busLog(kLogError, "KBUS::KBInputstreamHandler::worker()发生了未知异常~~~");
    }
    busy_.store(false);
  }
  busLog(kLogInfo, "结束输入流处理线程");
}

KBOutputstreamHandler* KBOutputstreamHandler::instance() {
  static KBOutputstreamHandler handler;
  return &handler;
}

int KBOutputstreamHandler::start() {
  thread_ = platform::start_thread([this] { worker(); });
  return 0;
}

void KBOutputstreamHandler::stop() {
  KBOutputStreamNotifier::instance()->stop();
  if (thread_.joinable()) thread_.join();
}

void KBOutputstreamHandler::deliver(KBBrokerSession* session) {
  std::lock_guard<std::mutex> deliverLock(session->deliverLock());
  // Cleared first: a frame queued from now on schedules the session again.
  session->outputScheduled.store(false);
  KBClient* client = session->client();
  KBSendQueue& queue = session->sendQueue();
  std::shared_ptr<KBConnection> connection = session->connection();
  if (!connection || connection->closed()) {
    // qos-1 frames wait for the client's return; qos-0 frames were meant for an
    // online receiver only.
    if (std::size_t dropped = queue.dropQosZero()) {
      busLogF(kLogWarn, "客户端%1%不在线，%2%条消息被丢弃", session->clientId(), dropped);
    }
    return;
  }
  // Queued frames leave in batches: their texts joined into one write.
  static thread_local std::vector<KBOutFramePtr> batch;
  while (connection->canTakeTopicFrames() && queue.popBatch(batch, kDeliverBatchBytes)) {
    std::size_t bytes = 0;
    for (const KBOutFramePtr& out : batch) bytes += out->text.size();
    std::string text = KBConnection::takeWriteBuffer();
    text.reserve(bytes);
    for (const KBOutFramePtr& out : batch) {
      if (out->reply != 0) KBReplyMsgGuard::instance()->put(client, out->frame());
      if (busLogWanted(kLogDebug)) connection->logSend(out->frame());
      text += out->text;
    }
    if (connection->write(std::move(text)) != KBUS_OK) {
      for (const KBOutFramePtr& out : batch) {
        busLogF(kLogWarn, "客户端%1%连接被销毁了，'%2%'消息被丢弃", session->clientId(),
                out->msgId());
      }
      break;
    }
  }
  batch.clear();
  // With frames left, the connection's write completions schedule the session again.
}

void KBOutputstreamHandler::worker() {
  busLog(kLogInfo, "启动输出流处理线程");
  KBOutputStreamNotifier* notifier = KBOutputStreamNotifier::instance();
  for (;;) {
    KBBrokerSession* session = nullptr;
    if (!notifier->pop(session, kWaitMs)) {
      if (notifier->stopped()) break;
      continue;
    }
    try {
      deliver(session);
    } catch (const std::exception&) {
      busLog(kLogError, "异常KBOutputstreamHandler::worker()");
    }
  }
  busLog(kLogInfo, "结束输出流处理线程");
}

}  // namespace kbusd
