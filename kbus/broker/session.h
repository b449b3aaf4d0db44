#pragma once
// The broker's per-client session: the frames waiting to be written to that client
// and the client's current connection. One session per client id, owned by its
// KBClient and kept for the life of the process, so raw session pointers stay valid.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kbus/client/kbus_msg.h"

namespace kbusd {

class KBClient;
class KBConnection;

// While the input worker dispatches a frame it has just cut out of the received
// bytes, those bytes are known here, so that routing can reuse them instead of
// writing the frame anew.
class ReceivedFrameScope {
 public:
  ReceivedFrameScope(const KBUS::kbus_requestMsg& frame, const char* text, std::size_t size);
  ~ReceivedFrameScope();
  ReceivedFrameScope(const ReceivedFrameScope&) = delete;
  ReceivedFrameScope& operator=(const ReceivedFrameScope&) = delete;
};
// The frame's text: the received bytes when `frame` is the one being dispatched and
// they read the same as toString() would write them, otherwise toString().
std::string receivedText(const KBUS::kbus_requestMsg& frame);

// A routed frame: its text made once and shared by the send queues of all its
// subscribers. Only the flags routing needs are kept beside the text; the rest is
// read back from the text in the rare cases that need it.
struct KBOutFrame {
  // The text is the frame as received when the input worker is dispatching it and
  // its header is already in the form toString() writes; otherwise toString().
  explicit KBOutFrame(const KBUS::kbus_requestMsg& f)
      : text(receivedText(f)), qos(f.getQos()), reply(f.getReply()) {}
  std::string msgId() const;
  std::string topic() const;
  KBUS::kbus_requestMsg frame() const;

  const std::string text;
  const int qos;
  const int reply;
};
using KBOutFramePtr = std::shared_ptr<const KBOutFrame>;

// Bounded first-in first-out queue of frames for one subscriber. A frame that does
// not fit (count or bytes) is dropped; drops are counted and logged.
class KBSendQueue {
 public:
  static constexpr std::size_t kDefaultLimit = 10000;
  static constexpr std::size_t kByteLimit = 64u << 20;

  explicit KBSendQueue(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // False when the frame was dropped because the queue is full.
  bool push(KBOutFramePtr frame);
  // Moves the oldest frames into `out` (replacing its content), at least one and
  // as many more as fit in `maxBytes` of text; false when the queue is empty.
  bool popBatch(std::vector<KBOutFramePtr>& out, std::size_t maxBytes);
  // Drops queued frames with qos 0 (kept only for online receivers); returns how many.
  std::size_t dropQosZero();
  std::size_t count() const;
  std::uint64_t dropped() const { return dropped_.load(); }

 private:
  mutable std::mutex mutex_;
  std::deque<KBOutFramePtr> frames_;
  std::size_t bytes_ = 0;
  const std::size_t limit_;
  std::atomic<std::uint64_t> dropped_{0};
};

class KBBrokerSession {
 public:
  KBBrokerSession(KBClient* client, std::string clientId, std::size_t sendQueueLimit);

  KBClient* client() const { return client_; }
  const std::string& clientId() const { return clientId_; }

  // The connection that owns this session now; null while the client is offline.
  std::shared_ptr<KBConnection> connection() const;
  void setConnection(std::shared_ptr<KBConnection> connection);
  // Clears the connection only when it is still `expected`; true when it was.
  bool clearConnectionIf(const KBConnection* expected);
  bool isOwnedBy(const KBConnection* connection) const;
  // Socket handle of the current connection for log lines, -1 when none.
  int socket() const;

  bool active() const { return active_.load(); }
  void setActive(bool value) { active_.store(value); }

  KBSendQueue& sendQueue() { return sendQueue_; }
  // Held while the session's queued frames are taken and written, so that frames
  // leave in queue order whichever worker writes them.
  std::mutex& deliverLock() { return deliverLock_; }

  // Set while the session waits in the output worker's queue, so that it is queued
  // at most once however many frames arrive.
  std::atomic<bool> outputScheduled{false};

 private:
  KBClient* client_;
  const std::string clientId_;
  std::atomic<bool> active_{true};
  KBSendQueue sendQueue_;
  std::mutex deliverLock_;
  mutable std::mutex connectionLock_;
  std::shared_ptr<KBConnection> connection_;
  std::atomic<int> socket_{-1};
};

// Writes a frame to the client's current connection; 0, 2 (no connection / network)
// or 3 (send failed).
int sendToClient(KBBrokerSession& session, const KBUS::kbus_requestMsg& frame);

}  // namespace kbusd
