#pragma once
// One accepted TCP connection of the broker. Its first frame goes to the login
// check; after a successful login the connection owns the client's session and its
// received bytes are cut into frames by the input worker. Writes are queued by the
// write stream: one outstanding at a time, frames never interleave.
//
// The object is held by shared pointers (pending reads, the session that it owns,
// the input worker's queue); it is freed once none of them holds it any more.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "kbus/client/input_stream.h"
#include "kbus/client/kbus_msg.h"
#include "kbus/net/service_handler.h"

namespace kbusd {

class KBBrokerSession;

class KBConnection : public kbnet::ServiceHandler {
 public:
  // One read takes at most this many bytes: 163,840. The read buffer starts at
  // kFirstReadSize and doubles each time a read fills it, so idle connections stay small.
  static constexpr std::size_t kReadSize = 0x28000;
  static constexpr std::size_t kFirstReadSize = 4096;
  // At most this much received input is cut into frames on the event loop itself
  // when the input worker is idle; more goes to the worker.
  static constexpr int kInlineInput = 8192;
  // The output worker hands topic frames to a connection only while fewer bytes
  // than this wait to be written; control answers are always queued.
  static constexpr std::size_t kTopicBacklog = 256u << 10;
  // A connection with more unwritten bytes than this does not read what it is
  // sent: it is closed.
  static constexpr std::size_t kMaxBacklog = 32u << 20;
  // Result of detect() when the stream cannot be resynchronised.
  static constexpr int kStreamBroken = -1;

  KBConnection();
  ~KBConnection() override;

  void open(std::shared_ptr<kbnet::Channel> channel) override;
  void handle_read_stream(const kbnet::ReadResult& result) override;
  void handle_write_stream(const kbnet::WriteResult& result) override;

  // Writes the frame's text; 0, 2 (connection closed or broken) or 3.
  int send(const KBUS::kbus_requestMsg& frame);
  int write(std::string text);
  // An empty buffer for a write, with the memory of an earlier, finished write when
  // one is free (fewer large allocations when frames are written in batches).
  static std::string takeWriteBuffer();
  // The detail-level line that records a frame sent on this connection.
  void logSend(const KBUS::kbus_requestMsg& frame) const;
  // Shuts the socket down and closes it; only the first call does anything.
  void closeSocket();
  bool closed() const { return closed_.load(); }

  int socket() const { return socket_; }
  std::string clientId() const;
  void setClientId(const std::string& clientId);
  // The session this connection registered, or null before registration.
  KBBrokerSession* session() const { return session_.load(); }

  // Takes the next frame out of the received bytes: 0, 13 (malformed frame dropped),
  // 15 (nothing complete) or kStreamBroken (the bytes at a frame boundary are not a
  // frame start, or the declared length is out of bounds).
  int detect(KBUS::kbus_requestMsg& frame);
  // The received bytes of the frame detect() returned last; valid until the next
  // detect(). Input worker only.
  const char* lastFrameText() const { return lastText_; }
  std::size_t lastFrameSize() const { return lastSize_; }
  // Starts reading again when the read was paused for lack of input space.
  void resumeReading();
  // Called by the input worker before it cuts frames: bytes received from now on
  // queue the connection for the worker again. Until then it is queued only once.
  void beginDrain() { inputQueued_.store(false); }
  // Held by whoever cuts this connection's frames: one thread at a time.
  std::mutex& drainLock() { return drainLock_; }
  // True while the write backlog is small enough for more topic frames.
  bool canTakeTopicFrames() const;

 private:
  std::shared_ptr<KBConnection> self();
  int postReadRequest();
  // Bytes the next read may take (0: reading pauses, or the connection is closed).
  int readRoom();
  int startRead(int room);
  void onBroken(const kbnet::ReadResult& result);
  // First frame of the connection; false when the connection is refused or the
  // frame is incomplete (then `waiting` is set).
  bool onLogin(bool& waiting);
  void registerClient();
  // Closes the connection after a refused login, 200 ms later on the event loop.
  void closeLater();
  std::string who() const;

  std::shared_ptr<kbnet::Channel> channel_;
  kbnet::ReadStream readStream_;
  kbnet::WriteStream writeStream_;
  std::unique_ptr<char[]> readBuffer_;
  std::size_t readSize_ = kFirstReadSize;  // main thread only
  KBUS::KBInputStream input_;
  // Received bytes taken out of input_ in chunks for the input worker to cut into
  // frames; pending_[pendingPos_..] is not consumed yet. Input worker only.
  static constexpr int kPendingChunk = 64 << 10;
  std::string pending_;
  std::size_t pendingPos_ = 0;
  const char* lastText_ = nullptr;
  std::size_t lastSize_ = 0;
  int socket_ = -1;
  mutable std::mutex idLock_;
  std::string clientId_;
  std::atomic<KBBrokerSession*> session_{nullptr};
  bool awaitingRegister_ = true;  // main thread only
  std::atomic<bool> closed_{false};
  std::atomic<std::size_t> backlog_{0};
  std::mutex readLock_;
  bool readPaused_ = false;
  std::atomic<bool> inputQueued_{false};  // waiting in the input worker's queue
  std::mutex drainLock_;
};

}  // namespace kbusd
