#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "services/websocket_client.h"

using wsclient::WebSocket;

namespace {

// A listener on 127.0.0.1 that accepts one connection; the test drives the peer
// side by hand.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(fd_, 4);
    socklen_t len = sizeof(addr);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~Listener() {
    if (peer_ >= 0) ::close(peer_);
    ::close(fd_);
  }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Accepts, reads the handshake and answers it.
  std::string accept_handshake(const std::string& answer = "HTTP/1.1 101 Switching Protocols\r\n"
                                                          "Upgrade: websocket\r\nConnection: Upgrade\r\n\r\n") {
    peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos && ::recv(peer_, &c, 1, 0) == 1) request += c;
    send(answer);
    return request;
  }
  void send(const std::string& bytes) { ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Reads exactly n bytes (or fewer when the client closes).
  std::string read(size_t n) {
    std::string out;
    char buf[65536];
    while (out.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      ssize_t got = ::recv(peer_, buf, std::min(sizeof(buf), n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }
  void drop_peer() {
    ::close(peer_);
    peer_ = -1;
  }
  bool peer_closed() {
    pollfd p{peer_, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 5000) > 0 && ::recv(peer_, &c, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

// Opens a client connection against the listener, whose side runs on a thread.
std::unique_ptr<WebSocket> connect(Listener& listener, std::string* request = nullptr,
                                   const std::string& origin = "") {
  std::string seen;
  std::thread peer([&] { seen = listener.accept_handshake(); });
  std::unique_ptr<WebSocket> ws(WebSocket::connectUrl(listener.url(), origin));
  peer.join();
  if (request) *request = seen;
  return ws;
}


std::string unmask(const std::string& frame, size_t header_size, size_t length) {
  std::string key = frame.substr(header_size - 4, 4);
  std::string out = frame.substr(header_size, length);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % 4]);
  return out;
}

TEST(WebSocket, HandshakeAsksForThePathAndHostWithPort) {
  Listener listener;
  std::string request;
  auto ws = connect(listener, &request);
  ASSERT_TRUE(ws);
  EXPECT_EQ(ws->state(), wsclient::OPEN);
  EXPECT_EQ(request,
            "GET / HTTP/1.1\r\n"
            "Host: 127.0.0.1:" + std::to_string(listener.port()) + "\r\n"
            "Upgrade: websocket\r\n"
            "Connection: Upgrade\r\n"
            "Sec-WebSocket-Key: Qm7tRvB2pLsW9kYcN4hGaE==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
  Listener second;
  auto with_origin = connect(second, &request, "http://board");
  ASSERT_TRUE(with_origin);
  EXPECT_NE(request.find("Connection: Upgrade\r\nOrigin: http://board\r\nSec-WebSocket-Key"), std::string::npos);
}

TEST(WebSocket, RefusedAddressesAndAnswers) {
  EXPECT_EQ(WebSocket::connectUrl("ws://127.0.0.1:1/" + std::string(120, 'a')), nullptr);
  EXPECT_EQ(WebSocket::connectUrl("http://127.0.0.1/"), nullptr);
  EXPECT_EQ(WebSocket::connectUrl("ws://a\r\nX-Injected: 1/"), nullptr);
  EXPECT_EQ(WebSocket::connectUrl("ws://127.0.0.1:1/", "o\r\nX-Injected: 1"), nullptr);

  Listener listener;
  std::thread peer([&] { listener.accept_handshake("HTTP/1.1 200 OK\r\n\r\n"); });
  EXPECT_EQ(WebSocket::connectUrl(listener.url()), nullptr);
  peer.join();
}

TEST(WebSocket, TextFramesUseTheLengthFormOfTheirSize) {
  struct Case {
    size_t size;
    size_t header;  // with the 4 key bytes
    unsigned char code;
  } cases[] = {{125, 6, 125}, {126, 8, 126}, {65535, 8, 126}, {65536, 14, 127}};
  for (const auto& c : cases) {
    Listener listener;
    auto ws = connect(listener);
    ASSERT_TRUE(ws);
    std::string text(c.size, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    ws->sendText(text);
    std::atomic<bool> received{false};
    std::thread pump([&] {
      while (!received) ws->pump(10);
    });
    std::string frame = listener.read(c.header + c.size);
    received = true;
    pump.join();
    ASSERT_EQ(frame.size(), c.header + c.size);
    EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x81);
    EXPECT_EQ(static_cast<unsigned char>(frame[1]), 0x80 | c.code);
    uint64_t length = 0;
    for (size_t i = 2; i < c.header - 4; ++i) length = (length << 8) | static_cast<unsigned char>(frame[i]);
    if (c.code < 126) length = c.code;
    EXPECT_EQ(length, c.size);
    EXPECT_EQ(unmask(frame, c.header, c.size), text);
  }
}

TEST(WebSocket, PingIsAnsweredWithPongAndFragmentsMakeOneMessage) {
  Listener listener;
  auto ws = connect(listener);
  ASSERT_TRUE(ws);
  listener.send(std::string("\x89\x03" "abc", 5));                      // ping "abc"
  listener.send(std::string("\x01\x03" "hel" "\x80\x02" "lo", 9));     // text in two fragments
  std::vector<std::string> messages;
  for (int i = 0; i < 100 && messages.empty(); ++i) {
    ws->pump(10);
    ws->deliver([&](const std::string& m) { messages.push_back(m); });
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "hello");
  ws->pump(10);
  std::string pong = listener.read(9);
  ASSERT_EQ(pong.size(), 9u);
  EXPECT_EQ(static_cast<unsigned char>(pong[0]), 0x8A);
  EXPECT_EQ(static_cast<unsigned char>(pong[1]), 0x83);
  EXPECT_EQ(unmask(pong, 6, 3), "abc");
}

TEST(WebSocket, BinaryFrameClosesTheConnection) {
  Listener listener;
  auto ws = connect(listener);
  ASSERT_TRUE(ws);
  listener.send(std::string("\x82\x02\x01\x02", 4));
  for (int i = 0; i < 100 && ws->state() == wsclient::OPEN; ++i) {
    ws->pump(10);
    ws->deliver([](const std::string&) {});
  }
  EXPECT_EQ(ws->state(), wsclient::CLOSING);
  ws->pump(0);
  EXPECT_EQ(ws->state(), wsclient::CLOSED);
  EXPECT_EQ(listener.read(6), std::string("\x88\x80\0\0\0\0", 6));
  EXPECT_TRUE(listener.peer_closed());
  ws->sendText("ignored");  // nothing is queued after the close
  ws->pump(0);
}

TEST(WebSocket, FrameLongerThanTheCapClosesAtOnce) {
  Listener listener;
  auto ws = connect(listener);
  ASSERT_TRUE(ws);
  std::string header("\x81\x7f", 2);
  uint64_t huge = wsclient::kMaxReceiveBytes + 1;
  for (int shift = 56; shift >= 0; shift -= 8) header += static_cast<char>((huge >> shift) & 0xff);
  listener.send(header + "some");
  for (int i = 0; i < 100 && ws->state() == wsclient::OPEN; ++i) {
    ws->pump(10);
    ws->deliver([](const std::string&) { ADD_FAILURE(); });
  }
  EXPECT_EQ(ws->state(), wsclient::CLOSED);
  EXPECT_TRUE(listener.peer_closed());
}

TEST(WebSocket, DestroyingTheObjectClosesItsSocket) {
  Listener listener;
  auto ws = connect(listener);
  ASSERT_TRUE(ws);
  ws.reset();
  EXPECT_TRUE(listener.peer_closed());
}

TEST(WebSocket, SendingToAVanishedPeerDoesNotRaiseSigpipe) {
  Listener listener;
  auto ws = connect(listener);
  ASSERT_TRUE(ws);
  listener.drop_peer();
  for (int i = 0; i < 50 && ws->state() != wsclient::CLOSED; ++i) {
    ws->sendText(std::string(4096, 'x'));
    ws->pump(10);
  }
  EXPECT_EQ(ws->state(), wsclient::CLOSED);
}

}  // namespace
