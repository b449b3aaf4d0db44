#pragma once
// Minimal blocking clients of four publish/subscribe protocols, all built the same
// way (one socket, TCP_NODELAY, a read buffer, an optional write buffer), so that the
// brokers are compared under identical client behaviour: our bus's frames, MQTT 3.1.1
// at QoS 0, the NATS text protocol and Redis pub/sub over RESP.
#include <cstdint>
#include <chrono>
#include <memory>
#include <string>

namespace kbench {

enum class Kind { Kbus, Mqtt, Nats, Redis };
const char* kindName(Kind kind);

class WireClient {
 public:
  virtual ~WireClient();

  // Connects to 127.0.0.1:port; false on failure.
  bool connectTo(int port);
  // Sends the protocol's hello (login, CONNECT, ...) without waiting for the answer.
  virtual bool sendHello(const std::string& clientId) = 0;
  // Waits for the hello's answer.
  virtual bool awaitHello(int timeoutMs) = 0;
  bool hello(const std::string& clientId, int timeoutMs = 5000) {
    return sendHello(clientId) && awaitHello(timeoutMs);
  }
  // Subscribes and waits until the broker confirmed it. `retained`: our bus's
  // persistent topic (the first subscriber decides), ignored by the others.
  virtual bool subscribe(const std::string& topic, bool retained, int timeoutMs = 5000) = 0;
  // Queues one message; written at once unless buffering is on.
  virtual bool publish(const std::string& topic, const std::string& payload, bool retain = false) = 0;
  // Asks for the retained messages of a topic (our bus only; a no-op elsewhere).
  virtual bool requestRetained(const std::string& topic) { (void)topic; return true; }
  // The payload of the next delivered message; false on time-out or a closed socket.
  virtual bool nextMessage(std::string& payload, int timeoutMs) = 0;
  // Reads and drops whatever the broker sends (answers to a publisher).
  void drainInput();

  // Publishes gather in a buffer written once it holds `bytes` (0: write each at once).
  void setWriteBuffer(size_t bytes) { writeLimit_ = bytes; }
  bool flush();
  int fd() const { return fd_; }

 protected:
  bool writeBytes(const std::string& bytes);
  // Reads more bytes into in_; false on time-out or close.
  bool fill(int timeoutMs);
  // Compacts the consumed part of the read buffer.
  void consume(size_t n);
  // The next CRLF-terminated line of a text protocol, without its CRLF; false on
  // time-out or close.
  bool nextLine(std::string& line, std::chrono::steady_clock::time_point end);
  std::string in_;
  size_t pos_ = 0;

 private:
  int fd_ = -1;
  std::string out_;
  size_t writeLimit_ = 0;
};

std::unique_ptr<WireClient> makeClient(Kind kind);

}  // namespace kbench

namespace kbench {
// The account the benchmark's bus configuration accepts.
inline constexpr const char* kKbusUser = "bench";
inline constexpr const char* kKbusPassword = "bench";
}  // namespace kbench
