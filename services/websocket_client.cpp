#include "services/websocket_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace wsclient {
namespace {

const unsigned char kMaskKey[4] = {0x5a, 0x3c, 0x96, 0xe1};
constexpr size_t kReadChunk = 1500;

// Text that goes into the request's header lines must not carry line breaks or
// other control characters.
bool header_safe(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) < 0x20 || *s == 0x7f) return false;
  return true;
}

bool send_all_blocking(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads one line of the answer byte by byte (at most 255 bytes); the length read,
// or -1 when the connection ended or timed out.
int read_line(int fd, char (&line)[256]) {
  int i = 0;
  while (i < 2 || (i < 255 && line[i - 2] != '\r' && line[i - 1] != '\n')) {
    ssize_t n = ::recv(fd, line + i, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    ++i;
  }
  line[i] = '\0';
  return i;
}

}  // namespace

int connectHost(const std::string& host, int port) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
  if (rc != 0) {
    std::fprintf(stderr, "getaddrinfo: %s\n", gai_strerror(rc));
    return -1;
  }
  int fd = -1;
  for (addrinfo* p = result; p; p = p->ai_next) {
    fd = ::socket(p->ai_family, p->ai_socktype | SOCK_CLOEXEC, p->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, p->ai_addr, p->ai_addrlen) == 0) break;
    ::close(fd);
    fd = -1;
  }
  freeaddrinfo(result);
  return fd;
}

WebSocket* WebSocket::connectUrl(const std::string& url, const std::string& origin) {
  return openConnection(url, true, origin);
}

WebSocket* openConnection(const std::string& url, bool useMask, const std::string& origin) {
  if (url.size() >= 128) {
    std::fprintf(stderr, "ERROR: url size limit exceeded: %s\n", url.c_str());
    return nullptr;
  }
  if (origin.size() >= 200) {
    std::fprintf(stderr, "ERROR: origin size limit exceeded: %s\n", origin.c_str());
    return nullptr;
  }
  if (!header_safe(origin.c_str())) {
    std::fprintf(stderr, "ERROR: invalid origin: %s\n", origin.c_str());
    return nullptr;
  }
  char host[128] = {0};
  char path[128] = {0};
  int port = 80;
  const char* u = url.c_str();
  if (std::sscanf(u, "ws://%127[^:/]:%d/%127s", host, &port, path) == 3) {
  } else if (std::sscanf(u, "ws://%127[^:/]/%127s", host, path) == 2) {
    port = 80;
  } else if (std::sscanf(u, "ws://%127[^:/]:%d", host, &port) == 2) {
    path[0] = '\0';
  } else if (std::sscanf(u, "ws://%127[^:/]", host) == 1) {
    port = 80;
    path[0] = '\0';
  } else {
    std::fprintf(stderr, "ERROR: Could not parse WebSocket url: %s\n", u);
    return nullptr;
  }
  if (!header_safe(host) || !header_safe(path)) {
    std::fprintf(stderr, "ERROR: Could not parse WebSocket url: %s\n", u);
    return nullptr;
  }
  std::fprintf(stderr, "wsclient: connecting: host=%s port=%d path=/%s\n", host, port, path);
  int fd = connectHost(host, port);
  if (fd < 0) {
    std::fprintf(stderr, "Unable to connect to %s:%d\n", host, port);
    return nullptr;
  }
  timeval tv{3, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));

  std::string request = "GET /" + std::string(path) + " HTTP/1.1\r\n";
  request += port == 80 ? "Host: " + std::string(host) + "\r\n"
                        : "Host: " + std::string(host) + ":" + std::to_string(port) + "\r\n";
  request += "Upgrade: websocket\r\n";
  request += "Connection: Upgrade\r\n";
  if (!origin.empty()) request += "Origin: " + origin + "\r\n";
  request += "Sec-WebSocket-Key: Qm7tRvB2pLsW9kYcN4hGaE==\r\n";
  request += "Sec-WebSocket-Version: 13\r\n";
  request += "\r\n";
  send_all_blocking(fd, request);

  char line[256];
  int n = read_line(fd, line);
  if (n < 0) {
    ::close(fd);
    return nullptr;
  }
  int status = 0;
  if (n == 255) {
    std::fprintf(stderr, "ERROR: Got invalid status line connecting to: %s\n", u);
    ::close(fd);
    return nullptr;
  }
  if (std::sscanf(line, "HTTP/1.1 %d", &status) != 1 || status != 101) {
    std::fprintf(stderr, "ERROR: Got bad status connecting to %s: %s", u, line);
    ::close(fd);
    return nullptr;
  }
  for (;;) {
    if (read_line(fd, line) < 0) {
      ::close(fd);
      return nullptr;
    }
    if (line[0] == '\r' && line[1] == '\n') break;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::fprintf(stderr, "Connected to: %s\n", u);
  return new RealWebSocket(fd, useMask);
}

RealWebSocket::RealWebSocket(int sockfd, bool useMask) : m_sockfd(sockfd), m_useMask(useMask) {}

RealWebSocket::~RealWebSocket() {
  if (m_sockfd >= 0) ::close(m_sockfd);
}

void RealWebSocket::closeSocket(const char* reason) {
  if (reason) std::fputs(reason, stderr);
  if (m_sockfd >= 0) ::close(m_sockfd);
  m_sockfd = -1;
  m_readyState = CLOSED;
}

void RealWebSocket::pump(int timeout_ms) {
  if (m_readyState == CLOSED) {
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    return;
  }
  if (timeout_ms > 0) {
    pollfd p{m_sockfd, static_cast<short>(POLLIN | (m_txbuf.empty() ? 0 : POLLOUT)), 0};
    ::poll(&p, 1, timeout_ms);
  }
  for (;;) {
    size_t old = m_rxbuf.size();
    m_rxbuf.resize(old + kReadChunk);
    ssize_t n = ::recv(m_sockfd, m_rxbuf.data() + old, kReadChunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      m_rxbuf.resize(old);
      break;
    }
    if (n <= 0) {
      m_rxbuf.resize(old);
      closeSocket(n == 0 ? "Connection closed!\n" : "Connection error!\n");
      break;
    }
    m_rxbuf.resize(old + static_cast<size_t>(n));
    // Header (at most 14 bytes) plus the largest accepted payload.
    if (m_rxbuf.size() > kMaxReceiveBytes + 14) {
      m_rxbuf.clear();
      closeSocket("ERROR: WebSocket frame too large.\n");
      break;
    }
  }
  while (!m_txbuf.empty() && m_readyState != CLOSED) {
    ssize_t n = ::send(m_sockfd, m_txbuf.data(), m_txbuf.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    if (n <= 0) {
      closeSocket(n == 0 ? "Connection closed!\n" : "Connection error!\n");
      break;
    }
    m_txbuf.erase(m_txbuf.begin(), m_txbuf.begin() + n);
  }
  if (m_txbuf.empty() && m_readyState == CLOSING) closeSocket(nullptr);
}

void RealWebSocket::sendText(const std::string& message) { queueFrame(0x1, message); }

void RealWebSocket::queuePing() { queueFrame(0x9, std::string()); }

void RealWebSocket::beginClose() {
  if (m_readyState == CLOSING || m_readyState == CLOSED) return;
  m_readyState = CLOSING;
  const unsigned char frame[6] = {0x88, 0x80, 0, 0, 0, 0};
  m_txbuf.insert(m_txbuf.end(), frame, frame + sizeof(frame));
}

void RealWebSocket::queueFrame(int opcode, const std::string& payload) {
  if (m_readyState == CLOSING || m_readyState == CLOSED) return;
  const uint64_t length = payload.size();
  const unsigned char mask_bit = m_useMask ? 0x80 : 0;
  std::vector<unsigned char> header;
  header.push_back(static_cast<unsigned char>(0x80 | opcode));
  if (length < 126) {
    header.push_back(static_cast<unsigned char>(mask_bit | length));
  } else if (length < 65536) {
    header.push_back(mask_bit | 126);
    header.push_back(static_cast<unsigned char>(length >> 8));
    header.push_back(static_cast<unsigned char>(length));
  } else {
    header.push_back(mask_bit | 127);
    for (int shift = 56; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(length >> shift));
  }
  if (m_useMask) header.insert(header.end(), kMaskKey, kMaskKey + 4);
  m_txbuf.insert(m_txbuf.end(), header.begin(), header.end());
  const size_t start = m_txbuf.size();
  m_txbuf.insert(m_txbuf.end(), payload.begin(), payload.end());
  if (m_useMask)
    for (size_t i = 0; i < length; ++i) m_txbuf[start + i] ^= kMaskKey[i & 3];
}

void RealWebSocket::deliver(const Callback& callback) {
  while (m_rxbuf.size() >= 2) {
    const unsigned char* data = m_rxbuf.data();
    const bool fin = (data[0] & 0x80) != 0;
    const int opcode = data[0] & 0x0f;
    const bool masked = (data[1] & 0x80) != 0;
    const int code = data[1] & 0x7f;
    size_t header_size = 2 + (code == 126 ? 2 : 0) + (code == 127 ? 8 : 0) + (masked ? 4 : 0);
    if (m_rxbuf.size() < header_size) return;
    uint64_t length = static_cast<uint64_t>(code);
    size_t i = 2;
    if (code == 126) {
      length = (static_cast<uint64_t>(data[2]) << 8) | data[3];
      i = 4;
    } else if (code == 127) {
      length = 0;
      for (int k = 0; k < 8; ++k) length = (length << 8) | data[2 + k];
      i = 10;
    }
    if (length > kMaxReceiveBytes || m_message.size() + length > kMaxReceiveBytes) {
      m_rxbuf.clear();
      m_message.clear();
      closeSocket("ERROR: WebSocket frame too large.\n");
      return;
    }
    if (m_rxbuf.size() < header_size + length) return;
    unsigned char* payload = m_rxbuf.data() + header_size;
    if (masked) {
      const unsigned char* key = m_rxbuf.data() + i;
      for (uint64_t k = 0; k < length; ++k) payload[k] ^= key[k & 3];
    }
    switch (opcode) {
      case 0x0:
      case 0x1:
        m_message.insert(m_message.end(), payload, payload + length);
        if (fin) {
          std::string text(m_message.begin(), m_message.end());
          std::vector<unsigned char>().swap(m_message);
          callback(text);
        }
        break;
      case 0x9:
        queueFrame(0xA, std::string(payload, payload + length));
        break;
      case 0xA:
        break;
      case 0x8:
        beginClose();
        break;
      default:
        std::fputs("ERROR: Got unexpected WebSocket message.\n", stderr);
        beginClose();
        break;
    }
    m_rxbuf.erase(m_rxbuf.begin(), m_rxbuf.begin() + static_cast<std::ptrdiff_t>(header_size + length));
  }
}

}  // namespace wsclient
