#pragma once
// A small WebSocket client (plain "ws://" over TCP). connectUrl performs the
// upgrade handshake and hands back a non-blocking connection; the caller queues
// frames and calls pump() to move bytes, and deliver() to receive text messages.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace wsclient {

enum ReadyState { CLOSING = 0, CLOSED = 1, CONNECTING = 2, OPEN = 3 };

// Largest frame or message accepted from the peer; a longer one closes the
// connection.
constexpr size_t kMaxReceiveBytes = 16 * 1024 * 1024;

class WebSocket {
 public:
  using Callback = std::function<void(const std::string& message)>;

  virtual ~WebSocket() = default;
  virtual void pump(int timeout_ms) = 0;
  virtual void sendText(const std::string& message) = 0;
  virtual void queuePing() = 0;
  virtual void beginClose() = 0;
  virtual ReadyState state() = 0;
  virtual void deliver(const Callback& callback) = 0;

  // Opens a connection with masking on; null when it cannot be made. The caller
  // owns the result.
  static WebSocket* connectUrl(const std::string& url, const std::string& origin = std::string());
};

class RealWebSocket : public WebSocket {
 public:
  RealWebSocket(int sockfd, bool useMask);
  // Closes the socket when it is still open.
  ~RealWebSocket() override;

  void pump(int timeout_ms) override;
  void sendText(const std::string& message) override;
  void queuePing() override;
  void beginClose() override;
  ReadyState state() override { return m_readyState; }
  void deliver(const Callback& callback) override;

 private:
  void queueFrame(int opcode, const std::string& payload);
  void closeSocket(const char* reason);

  std::vector<unsigned char> m_rxbuf;
  std::vector<unsigned char> m_txbuf;
  std::vector<unsigned char> m_message;
  int m_sockfd;
  ReadyState m_readyState = OPEN;
  bool m_useMask;
};

WebSocket* openConnection(const std::string& url, bool useMask, const std::string& origin);
// A connected stream socket, or -1.
int connectHost(const std::string& host, int port);

}  // namespace wsclient
