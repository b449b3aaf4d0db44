#include "testsupport/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <cstdlib>

namespace kbusd_test {
namespace {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RawClient::~RawClient() { close(); }

bool RawClient::connect(int port) {
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close();
    return false;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void RawClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool RawClient::sendText(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool RawClient::fill(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[65536];
  ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

bool RawClient::readFrame(KBUS::kbus_requestMsg& frame, int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    if (buffer_.size() >= 14) {
      // The 8 hexadecimal digits after the magic.
      char* end = nullptr;
      const std::string digits = buffer_.substr(6, 8);
      long length = std::strtol(digits.c_str(), &end, 16);
      if (buffer_.compare(0, 6, "{kbus!") != 0 || end != digits.c_str() + 8) return false;
      if (length <= 0) return false;
      if (buffer_.size() >= static_cast<size_t>(length)) {
        std::string text = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return KBUS::kbus_requestMsg::toMsg(text, frame) == 0;
      }
    }
    int64_t left = deadline - nowMs();
    if (left <= 0 || fd_ < 0) return false;
    if (!fill(static_cast<int>(left))) return false;
  }
}

bool RawClient::readFrameOfType(KBUS::kbus_requestMsg& frame, int type, const std::string& topic,
                                int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    int64_t left = deadline - nowMs();
    if (left <= 0 || !readFrame(frame, static_cast<int>(left))) return false;
    if (frame.getMsgType() == type && (topic.empty() || frame.getTopic() == topic)) return true;
  }
}

bool RawClient::waitClosed(int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    int64_t left = deadline - nowMs();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
  }
}

bool RawClient::quietFor(int ms) {
  KBUS::kbus_requestMsg frame;
  return !readFrame(frame, ms);
}

bool RawClient::publish(const std::string& topic, const std::string& body, int qos, int reply,
                        int type, std::string* msgId) {
  KBUS::kbus_requestMsg frame = makeFrame(type, topic, body, reply, qos);
  if (msgId) *msgId = frame.getMsgId();
  return send(frame);
}

KBUS::kbus_requestMsg makeFrame(int type, const std::string& topic, const std::string& body,
                                int reply, int qos) {
  return KBUS::kbus_requestMsg(type, topic, body, reply, qos, "0201");
}

}  // namespace kbusd_test
