#include "bench/kbus/wire_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "kbus/client/error_codes.h"
#include "kbus/client/frame_detector.h"
#include "kbus/client/kbus_msg.h"
#include "kbus/client/msg_generator.h"

namespace kbench {

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Kbus: return "kbus";
    case Kind::Mqtt: return "mosquitto";
    case Kind::Nats: return "nats-server";
    case Kind::Redis: return "redis-server";
  }
  return "?";
}

WireClient::~WireClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool WireClient::connectTo(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

bool WireClient::writeBytes(const std::string& bytes) {
  out_ += bytes;
  if (out_.size() < writeLimit_) return true;
  return flush();
}

bool WireClient::flush() {
  size_t done = 0;
  while (done < out_.size()) {
    ssize_t n = ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      out_.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  out_.clear();
  return true;
}

bool WireClient::fill(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  in_.append(buf, static_cast<size_t>(n));
  return true;
}

void WireClient::consume(size_t n) {
  pos_ += n;
  if (pos_ > 65536 && pos_ * 2 > in_.size()) {
    in_.erase(0, pos_);
    pos_ = 0;
  }
}

void WireClient::drainInput() {
  char buf[65536];
  while (::recv(fd_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point end) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace

bool WireClient::nextLine(std::string& line, Clock::time_point end) {
  for (;;) {
    size_t eol = in_.find("\r\n", pos_);
    if (eol != std::string::npos) {
      line = in_.substr(pos_, eol - pos_);
      consume(eol + 2 - pos_);
      return true;
    }
    if (!fill(msLeft(end))) return false;
  }
}

namespace {

// ---- our bus --------------------------------------------------------------------

class KbusClient : public WireClient {
 public:
  bool sendHello(const std::string& clientId) override {
    id_ = clientId;
    return writeBytes(KBUS::msgGenerator::createLoginMsg(clientId, kKbusUser, kKbusPassword).toString()) && flush();
  }
  bool awaitHello(int timeoutMs) override { return awaitAnswer(timeoutMs); }
  bool subscribe(const std::string& topic, bool retained, int timeoutMs) override {
    return writeBytes(KBUS::msgGenerator::createSubscribeMsg(id_, topic, retained).toString()) && flush() &&
           awaitAnswer(timeoutMs);
  }
  bool publish(const std::string& topic, const std::string& payload, bool) override {
    return writeBytes(KBUS::kbus_requestMsg(100, topic, payload, 0, 0, KBUS::kProtocolProtobuf).toString());
  }
  bool requestRetained(const std::string& topic) override {
    return writeBytes(KBUS::msgGenerator::createRequestPersistentTopicMsg(id_, topic).toString()) && flush();
  }
  bool nextMessage(std::string& payload, int timeoutMs) override {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int type = nextFrame(frame_, end);
      if (type < 0) return false;
      if (type >= 100 && type <= 999) {
        payload = frame_.getMsgBody();
        return true;
      }
    }
  }

 private:
  // The type of the next frame, or -1 on time-out.
  int nextFrame(KBUS::kbus_requestMsg& frame, Clock::time_point end) {
    for (;;) {
      if (in_.size() - pos_ >= 14) {
        if (in_.compare(pos_, 6, KBUS::kMagic) != 0) return -1;  // the broker never sends garbage
        const size_t len = static_cast<size_t>(KBUS::parseMsgLen(in_.data() + pos_));
        if (len == 0) return -1;
        if (in_.size() - pos_ >= len) {
          KBUS::kbus_requestMsg::toMsg(in_.data() + pos_, len, frame);  // read in place
          consume(len);
          return frame.getMsgType();
        }
      }
      if (!fill(msLeft(end))) return -1;
    }
  }
  bool awaitAnswer(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    KBUS::kbus_requestMsg frame;
    for (;;) {
      int type = nextFrame(frame, end);
      if (type < 0) return false;
      if (type == 1000) return true;
    }
  }
  std::string id_;
  KBUS::kbus_requestMsg frame_;  // reused from message to message
};

// ---- MQTT 3.1.1, QoS 0 ------------------------------------------------------------

std::string mqttString(const std::string& s) {
  std::string out;
  out += static_cast<char>(s.size() >> 8);
  out += static_cast<char>(s.size() & 0xff);
  return out + s;
}

std::string mqttPacket(uint8_t header, const std::string& body) {
  std::string out(1, static_cast<char>(header));
  size_t len = body.size();
  do {
    uint8_t b = len % 128;
    len /= 128;
    if (len > 0) b |= 0x80;
    out += static_cast<char>(b);
  } while (len > 0);
  return out + body;
}

class MqttClient : public WireClient {
 public:
  bool sendHello(const std::string& clientId) override {
    std::string body = mqttString("MQTT");
    body += '\x04';                  // protocol level 3.1.1
    body += '\x02';                  // clean session
    body += std::string("\x00\x00", 2);  // no keep-alive
    body += mqttString(clientId);
    return writeBytes(mqttPacket(0x10, body)) && flush();
  }
  bool awaitHello(int timeoutMs) override { return awaitPacket(0x20, timeoutMs); }
  bool subscribe(const std::string& topic, bool, int timeoutMs) override {
    std::string body("\x00\x01", 2);
    body += mqttString(topic);
    body += '\x00';
    return writeBytes(mqttPacket(0x82, body)) && flush() && awaitPacket(0x90, timeoutMs);
  }
  bool publish(const std::string& topic, const std::string& payload, bool retain) override {
    return writeBytes(mqttPacket(retain ? 0x31 : 0x30, mqttString(topic) + payload));
  }
  bool nextMessage(std::string& payload, int timeoutMs) override {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      uint8_t type = 0;
      std::string body;
      if (!nextPacket(type, body, end)) return false;
      if ((type & 0xf0) == 0x30 && body.size() >= 2) {
        size_t topicLen = (static_cast<uint8_t>(body[0]) << 8) | static_cast<uint8_t>(body[1]);
        size_t at = 2 + topicLen + (((type >> 1) & 3) ? 2 : 0);
        payload = body.substr(at);
        return true;
      }
    }
  }

 private:
  bool nextPacket(uint8_t& type, std::string& body, Clock::time_point end) {
    for (;;) {
      size_t avail = in_.size() - pos_;
      if (avail >= 2) {
        size_t len = 0, mult = 1, i = 1;
        bool complete = false;
        for (; i < avail && i < 5; ++i) {
          uint8_t b = static_cast<uint8_t>(in_[pos_ + i]);
          len += (b & 0x7f) * mult;
          mult *= 128;
          if (!(b & 0x80)) {
            complete = true;
            ++i;
            break;
          }
        }
        if (complete && avail >= i + len) {
          type = static_cast<uint8_t>(in_[pos_]);
          body = in_.substr(pos_ + i, len);
          consume(i + len);
          return true;
        }
      }
      if (!fill(msLeft(end))) return false;
    }
  }
  bool awaitPacket(uint8_t want, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t type = 0;
    std::string body;
    while (nextPacket(type, body, end))
      if ((type & 0xf0) == want) return true;
    return false;
  }
};

// ---- NATS ---------------------------------------------------------------------

class NatsClient : public WireClient {
 public:
  bool sendHello(const std::string& clientId) override {
    return writeBytes("CONNECT {\"verbose\":false,\"pedantic\":false,\"name\":\"" + clientId + "\"}\r\nPING\r\n") &&
           flush();
  }
  bool awaitHello(int timeoutMs) override { return awaitPong(timeoutMs); }
  bool subscribe(const std::string& topic, bool, int timeoutMs) override {
    return writeBytes("SUB " + topic + " 1\r\nPING\r\n") && flush() && awaitPong(timeoutMs);
  }
  bool publish(const std::string& topic, const std::string& payload, bool) override {
    return writeBytes("PUB " + topic + " " + std::to_string(payload.size()) + "\r\n" + payload + "\r\n");
  }
  bool nextMessage(std::string& payload, int timeoutMs) override {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      std::string line;
      if (!nextLine(line, end)) return false;
      if (line.compare(0, 4, "MSG ") == 0) {
        size_t n = std::stoul(line.substr(line.rfind(' ') + 1));
        while (in_.size() - pos_ < n + 2)
          if (!fill(msLeft(end))) return false;
        payload = in_.substr(pos_, n);
        consume(n + 2);
        return true;
      }
      if (line == "PING") writeBytes("PONG\r\n") && flush();
    }
  }

  bool awaitPong(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (nextLine(line, end)) {
      if (line == "PONG") return true;
      if (line == "PING") writeBytes("PONG\r\n") && flush();
    }
    return false;
  }
};

// ---- Redis pub/sub over RESP ------------------------------------------------------

std::string respCommand(std::initializer_list<std::string> parts) {
  std::string out = "*" + std::to_string(parts.size()) + "\r\n";
  for (const auto& p : parts) out += "$" + std::to_string(p.size()) + "\r\n" + p + "\r\n";
  return out;
}

class RedisClient : public WireClient {
 public:
  bool sendHello(const std::string&) override { return writeBytes(respCommand({"PING"})) && flush(); }
  bool awaitHello(int timeoutMs) override {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    return nextLine(line, end) && line == "+PONG";
  }
  bool subscribe(const std::string& topic, bool, int timeoutMs) override {
    if (!writeBytes(respCommand({"SUBSCRIBE", topic})) || !flush()) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string kind, payload;
    return nextArray(kind, payload, end) && kind == "subscribe";
  }
  bool publish(const std::string& topic, const std::string& payload, bool) override {
    return writeBytes(respCommand({"PUBLISH", topic, payload}));
  }
  bool nextMessage(std::string& payload, int timeoutMs) override {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string kind;
    while (nextArray(kind, payload, end))
      if (kind == "message") return true;
    return false;
  }

  // A pushed array: its first element and its last bulk string.
  bool nextArray(std::string& kind, std::string& last, Clock::time_point end) {
    std::string line;
    if (!nextLine(line, end) || line.empty() || line[0] != '*') return false;
    const int count = std::stoi(line.substr(1));
    for (int i = 0; i < count; ++i) {
      if (!nextLine(line, end)) return false;
      std::string value;
      if (line[0] == '$') {
        size_t n = std::stoul(line.substr(1));
        while (in_.size() - pos_ < n + 2)
          if (!fill(msLeft(end))) return false;
        value = in_.substr(pos_, n);
        consume(n + 2);
      } else {
        value = line.substr(1);
      }
      if (i == 0) kind = value;
      last = value;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<WireClient> makeClient(Kind kind) {
  switch (kind) {
    case Kind::Kbus: return std::make_unique<KbusClient>();
    case Kind::Mqtt: return std::make_unique<MqttClient>();
    case Kind::Nats: return std::make_unique<NatsClient>();
    case Kind::Redis: return std::make_unique<RedisClient>();
  }
  return nullptr;
}

}  // namespace kbench
