#pragma once
// One TCP connection to the broker: sends the login frame, takes the broker's
// register answer through the frame detector, then feeds every received chunk into
// its session and writes frames.
//
// Back-pressure: a chunk that does not fit into the session's input waits in the
// connection (no further read is posted) until the session thread has drained the
// input and calls resumeRead(). No byte is ever dropped.
#include "kbus/client/kbus_msg.h"
#include "kbus/net/service_handler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KBUS {

class KBSession;

inline constexpr int kReceiveBufferSize = 0x28000;

class KBConnection : public kbnet::ServiceHandler {
 public:
  explicit KBConnection(const std::string& clientId);
  ~KBConnection() override;

  void open(std::shared_ptr<kbnet::Channel> channel) override;
  void handle_read_stream(const kbnet::ReadResult& result) override;
  void handle_write_stream(const kbnet::WriteResult& result) override;

  // Writes a frame: 0 queued, 2 connection closed or lost, 3 other failure.
  int send(const kbus_requestMsg& frame);
  int sendLoginMsg();
  int sendLogoutMsg();
  int subscribeAppExitTopic();
  // Closes the socket (once; later calls do nothing).
  void closeSocket();
  // Ends the connection for good: nothing it still sees reaches the callback or
  // starts a reconnect. The socket stays open, so what was written still reaches the
  // broker ahead of the close (at the process's end, or when a later client of the
  // same id takes over).
  void end();
  bool isClosed() const;
  // Called by the session thread after draining the input.
  void resumeRead();

  int handle() const { return handle_; }
  const std::string& clientId() const { return clientId_; }
  std::string who() const;

 private:
  void postRead();
  void feed(const char* data, std::size_t length);
  void onRegisterBytes(const char* data, std::size_t length);
  void broken();
  void finishAttempt(int code);
  void moveParkedBytes();

  std::shared_ptr<kbnet::Channel> channel_;
  kbnet::ReadStream reader_;
  kbnet::WriteStream writer_;
  std::vector<char> buffer_;
  std::shared_ptr<KBSession> session_;  // made at open; registered after a positive answer
  std::string clientId_;
  int handle_ = -1;
  std::atomic<bool> registering_{false};
  std::atomic<bool> registered_{false};
  std::atomic<bool> done_{false};  // the attempt ended (refused or broken)
  // Bytes waiting for room in the session's input (back-pressure).
  std::mutex parkMutex_;
  std::string parked_;
  std::atomic<bool> paused_{false};
};

// Answer checks (register answer and the dispatcher's answers).
// The result of a type-1000 answer on `topic`, or 24 when it is unreadable.
int parseCommonAck(const kbus_requestMsg& frame, const std::string& topic);
int parseCommonAck(const std::string& text, const std::string& topic);
int handleLoginAck(const KBConnection& connection, const kbus_requestMsg& frame, const std::string& topic);
// Parses `body` into `answer` (a __CommonMsgAck__) and returns its result; 24 on failure.
class __CommonMsgAck__;
int parseAckResult(const std::string& body, __CommonMsgAck__& answer);
int handleSubscribeAck(const KBSession& session, int code, const std::string& body, const std::string& topic);
int handleUnsubscribeAck(const KBSession& session, int code, const std::string& body, const std::string& topic);

}  // namespace KBUS
