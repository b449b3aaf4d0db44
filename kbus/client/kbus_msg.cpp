#include "kbus/client/kbus_msg.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/text_helpers.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <cstdio>
#include <exception>
#include <random>
#include <stdexcept>

namespace KBUS {

kbus_msg::kbus_msg() = default;
kbus_msg::kbus_msg(const std::string& id, int type, const std::string& b)
    : magic(kMagic), msgLen(0), msgId(id), msgType(type), body(b) {}
kbus_msg::kbus_msg(const kbus_msg&) = default;
kbus_msg::kbus_msg(kbus_msg&&) noexcept = default;
kbus_msg& kbus_msg::operator=(const kbus_msg&) = default;
kbus_msg& kbus_msg::operator=(kbus_msg&&) noexcept = default;
kbus_msg::~kbus_msg() = default;

namespace {
// Random bytes for message ids, taken from the system in blocks rather than one
// system call per id. A forked child must not hand out its parent's remaining
// bytes again, so every fork invalidates the blocks of all threads.
std::atomic<unsigned> g_forkGeneration{0};
void onFork() { g_forkGeneration.fetch_add(1); }

struct RandomBlock {
  unsigned char bytes[4096];
  std::size_t used = sizeof bytes;
  unsigned generation = 0;
};

void randomBytes(unsigned char* out, std::size_t size) {
  static std::once_flag atfork;
  std::call_once(atfork, [] { ::pthread_atfork(nullptr, nullptr, onFork); });
  static thread_local RandomBlock block;
  const unsigned generation = g_forkGeneration.load();
  if (block.generation != generation || block.used + size > sizeof block.bytes) {
    std::size_t got = 0;
    while (got < sizeof block.bytes) {
      ssize_t n = ::getrandom(block.bytes + got, sizeof block.bytes - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < sizeof block.bytes) {  // no system source: still unique enough for ids
      static thread_local std::mt19937_64 gen{std::random_device{}()};
      for (std::size_t i = got; i < sizeof block.bytes; ++i) block.bytes[i] = static_cast<unsigned char>(gen());
    }
    block.used = 0;
    block.generation = generation;
  }
  std::memcpy(out, block.bytes + block.used, size);
  std::memset(block.bytes + block.used, 0, size);  // each byte is handed out once
  block.used += size;
}
}  // namespace

std::string kbus_msg::createMsgId() {
  unsigned char b[16];
  randomBytes(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // variant
  static const char kDigits[] = "0123456789abcdef";
  std::string out(36, '-');
  std::size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;  // the dashes
    out[at++] = kDigits[b[i] >> 4];
    out[at++] = kDigits[b[i] & 15];
  }
  return out;
}

kbus_requestMsg::kbus_requestMsg() = default;

kbus_requestMsg::kbus_requestMsg(const std::string& id, int type, const std::string& t,
                                 const std::string& b, int r, int q, const std::string& p)
    : kbus_msg(id, type, b), topicLen(static_cast<int>(t.size())), topic(t), reply(r), qos(q),
      protocol(p) {
  msgLen = kFrameHeaderLen + static_cast<int>(t.size()) + static_cast<int>(b.size());
}

kbus_requestMsg::kbus_requestMsg(int type, const std::string& t, const std::string& b, int r, int q,
                                 const std::string& p)
    : kbus_requestMsg(createMsgId(), type, t, b, r, q, p) {}

kbus_requestMsg::kbus_requestMsg(const kbus_requestMsg&) = default;
kbus_requestMsg::kbus_requestMsg(kbus_requestMsg&&) noexcept = default;
kbus_requestMsg& kbus_requestMsg::operator=(const kbus_requestMsg&) = default;
kbus_requestMsg& kbus_requestMsg::operator=(kbus_requestMsg&&) noexcept = default;
kbus_requestMsg::~kbus_requestMsg() = default;

namespace {
// Appends `value` as `width` lower-case hex digits; a value that needs more digits
// gets them (as toHexString writes it).
void appendHex(std::string& s, int64_t value, int width) {
  static const char kDigits[] = "0123456789abcdef";
  const uint64_t v = static_cast<uint64_t>(value);
  if (value < 0 || (v >> (4 * width)) != 0) {
    s += toHexString(value, width);
    return;
  }
  char buf[8];
  uint64_t rest = v;
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = kDigits[rest & 15u];
    rest >>= 4;
  }
  s.append(buf, static_cast<std::size_t>(width));
}

void appendDigit(std::string& s, int value) {
  if (value >= 0 && value <= 9) {
    s += static_cast<char>('0' + value);
  } else {
    s += std::to_string(value);
  }
}
}  // namespace

// The header with the true total length of the frame being written (the stored
// length may be stale after setTopic or setMsgBody, and a wrong length field would
// break the receiver's framing).
static std::string header(const kbus_requestMsg& m, const std::string& magic, const std::string& id,
                          const std::string& topic, const std::string& protocol, std::size_t bodyLen) {
  const std::size_t msgLen = kFrameHeaderLen + topic.size() + bodyLen;
  std::string s;
  s.reserve(msgLen);  // the body is appended by the caller
  s += magic;
  appendHex(s, static_cast<int64_t>(msgLen), 8);
  s += id;
  appendHex(s, static_cast<int64_t>(static_cast<uint32_t>(m.getMsgType())), 4);
  appendHex(s, static_cast<int64_t>(topic.size()), 2);
  s += topic;
  appendDigit(s, m.getReply());
  appendDigit(s, m.getQos());
  s += protocol;
  return s;
}

std::string kbus_requestMsg::toString() const {
  std::string s = header(*this, magic, msgId, topic, protocol, body.size());
  s += body;
  return s;
}

std::string kbus_requestMsg::toLogString() const {
  std::string s = header(*this, magic, msgId, topic, protocol, body.size());
  s += utf8ToAnsi(body);
  return s;
}

bool kbus_requestMsg::isWritable() const {
  return magic == kMagic && msgId.size() == 36 && msgType >= 0 && msgType <= 0xffff &&
         !topic.empty() && topic.size() <= static_cast<std::size_t>(kMaxTopicLen) &&
         (reply == 0 || reply == 1) && (qos == 0 || qos == 1) &&
         (protocol == kProtocolProtobuf || protocol == kProtocolJson);
}

namespace {
// Reads `width` bytes at `pos` as strict hexadecimal; throws on anything else.
uint32_t hexField(const char* text, std::size_t size, std::size_t pos, std::size_t width,
                  const char* what) {
  if (pos + width > size) throw std::out_of_range(std::string(what) + " runs past the end");
  uint32_t v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    int d = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) throw std::invalid_argument(std::string(what) + " is not hexadecimal");
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}
// Sets `field` to the `n` bytes at `p`. Frames of one stream mostly repeat their
// magic, topic and protocol, and a frame object reused for the next frame then
// keeps those without copying.
void setField(std::string& field, const char* p, std::size_t n) {
  if (field.size() == n && std::memcmp(field.data(), p, n) == 0) return;
  field.clear();
  field.append(p, n);
}

int digitField(const char* text, std::size_t size, std::size_t pos, const char* what) {
  if (pos >= size) throw std::out_of_range(std::string(what) + " runs past the end");
  char c = text[pos];
  if (c < '0' || c > '9') throw std::invalid_argument(std::string(what) + " is not a digit");
  return c - '0';
}
}  // namespace

int kbus_requestMsg::toMsg(const std::string& text, kbus_requestMsg& msg) {
  return toMsg(text.data(), text.size(), msg);
}

int kbus_requestMsg::toMsg(const char* text, std::size_t size, kbus_requestMsg& msg) {
  try {
    if (size < static_cast<std::size_t>(kFrameHeaderLen)) return KBUS_ERR_MSG_FORMAT;
    setField(msg.magic, text, 6);
    if (std::memcmp(text, kMagic, 6) != 0) return KBUS_ERR_MSG_FORMAT;
    uint32_t len = hexField(text, size, 6, 8, "length");
    msg.msgLen = static_cast<int>(len);
    if (len > size || len < static_cast<uint32_t>(kMinFrameLen)) return KBUS_ERR_MSG_FORMAT;
    setField(msg.msgId, text + 14, 36);
    msg.msgType = static_cast<int>(hexField(text, size, 50, 4, "type"));
    uint32_t topicLen = hexField(text, size, 54, 2, "topic length");
    msg.topicLen = static_cast<int>(topicLen);
    if (topicLen < 1 || topicLen > static_cast<uint32_t>(kMaxTopicLen)) return KBUS_ERR_MSG_FORMAT;
    std::size_t pos = 56;
    if (pos + topicLen > size) throw std::out_of_range("topic runs past the end");
    setField(msg.topic, text + pos, topicLen);
    pos += topicLen;
    msg.reply = digitField(text, size, pos, "reply");
    msg.qos = digitField(text, size, pos + 1, "qos");
    if (msg.reply > 1 || msg.qos > 1) return KBUS_ERR_MSG_FORMAT;
    pos += 2;
    if (pos + 4 > size) throw std::out_of_range("protocol runs past the end");
    setField(msg.protocol, text + pos, 4);
    if (std::memcmp(text + pos, kProtocolJson, 4) != 0 && std::memcmp(text + pos, kProtocolProtobuf, 4) != 0)
      return KBUS_ERR_MSG_FORMAT;
    pos += 4;
    if (pos > len) return KBUS_ERR_MSG_FORMAT;  // the header does not fit the declared length
    msg.body.clear();
    msg.body.append(text + pos, size - pos);
    return KBUS_OK;
  } catch (const std::exception& e) {
    busLog(kLogError, kfmt("解析%1%发生错误，错误原因：%2%", std::string(text, size), e.what()));
  } catch (...) {
    busLog(kLogError, kfmt("解析%1%发生未知错误", std::string(text, size)));
  }
  return KBUS_ERR_MSG_FORMAT;
}

int64_t nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string nowMillisText() { return int64ToString(nowMillis()); }

}  // namespace KBUS
