#pragma once
// Test support: a blocking TCP client that speaks the bus's frames by hand, so that
// tests can send anything (split frames, garbage) and see every byte the broker
// writes back.
#include <string>
#include <vector>

#include "kbus/client/kbus_msg.h"

namespace KBUS {
class __CommonMsgAck__;
}

namespace kbusd_test {

class RawClient {
 public:
  RawClient() = default;
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connect(int port);
  void close();
  bool sendText(const std::string& text);
  bool send(const KBUS::kbus_requestMsg& frame) { return sendText(frame.toString()); }

  // Connects and registers as `clientId`; true when the answer's result is 0.
  bool login(int port, const std::string& clientId);

  // The next frame from the broker within `timeoutMs`; false on time-out, on a closed
  // connection or when the bytes are not a frame.
  bool readFrame(KBUS::kbus_requestMsg& frame, int timeoutMs = 3000);
  // Skips frames until one matches `type` (and `topic` when not empty).
  bool readFrameOfType(KBUS::kbus_requestMsg& frame, int type, const std::string& topic = "",
                       int timeoutMs = 3000);
  // True when the broker closed the connection within `timeoutMs` (frames before
  // the close are skipped).
  bool waitClosed(int timeoutMs = 3000);
  // Reads nothing for `ms` milliseconds: true when no frame arrived meanwhile.
  bool quietFor(int ms);

  // Requests as the client library builds them (raw_requests.cpp).
  bool subscribe(const std::string& topic, bool persistent);
  bool publish(const std::string& topic, const std::string& body, int qos = 0, int reply = 0,
               int type = 100, std::string* msgId = nullptr);

  // Stops reading from the socket (kernel buffers fill up).
  int fd() const { return fd_; }
  const std::string& clientId() const { return clientId_; }

 private:
  bool fill(int timeoutMs);
  int fd_ = -1;
  std::string buffer_;
  std::string clientId_;
};

// Parses the body of an answer (type 1000) (raw_requests.cpp).
bool parseAck(const KBUS::kbus_requestMsg& frame, KBUS::__CommonMsgAck__& ack);
int ackResult(const KBUS::kbus_requestMsg& frame);  // -1 when unreadable

// A frame with the given fields (length computed), for hand-made requests.
KBUS::kbus_requestMsg makeFrame(int type, const std::string& topic, const std::string& body,
                                int reply = 0, int qos = 0);

}  // namespace kbusd_test
