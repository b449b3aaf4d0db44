#include "kbus/client/kbus_msg.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/text_helpers.h"

#include <sys/random.h>

#include <chrono>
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

std::string kbus_msg::createMsgId() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof b) {  // no system source: still unique enough for ids
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    for (auto& c : b) c = static_cast<unsigned char>(gen());
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // variant
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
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

// The header with the true total length of the frame being written (the stored
// length may be stale after setTopic or setMsgBody, and a wrong length field would
// break the receiver's framing).
static std::string header(const kbus_requestMsg& m, const std::string& magic, const std::string& id,
                          const std::string& topic, const std::string& protocol, std::size_t bodyLen) {
  const std::size_t msgLen = kFrameHeaderLen + topic.size() + bodyLen;
  std::string s;
  s.reserve(kFrameHeaderLen + topic.size());
  s += magic;
  s += toHexString(static_cast<int64_t>(msgLen), 8);
  s += id;
  s += toHexString(static_cast<uint32_t>(m.getMsgType()), 4);
  s += toHexString(static_cast<int64_t>(topic.size()), 2);
  s += topic;
  s += std::to_string(m.getReply());
  s += std::to_string(m.getQos());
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
uint32_t hexField(const std::string& text, std::size_t pos, std::size_t width, const char* what) {
  if (pos + width > text.size()) throw std::out_of_range(std::string(what) + " runs past the end");
  uint32_t v = 0;
  if (!parseHex(text.substr(pos, width), v))
    throw std::invalid_argument(std::string(what) + " is not hexadecimal");
  return v;
}
int digitField(const std::string& text, std::size_t pos, const char* what) {
  if (pos >= text.size()) throw std::out_of_range(std::string(what) + " runs past the end");
  char c = text[pos];
  if (c < '0' || c > '9') throw std::invalid_argument(std::string(what) + " is not a digit");
  return c - '0';
}
}  // namespace

int kbus_requestMsg::toMsg(const std::string& text, kbus_requestMsg& msg) {
  try {
    if (text.size() < static_cast<std::size_t>(kFrameHeaderLen)) return KBUS_ERR_MSG_FORMAT;
    msg.magic = text.substr(0, 6);
    if (msg.magic != kMagic) return KBUS_ERR_MSG_FORMAT;
    uint32_t len = hexField(text, 6, 8, "length");
    msg.msgLen = static_cast<int>(len);
    if (len > text.size() || len < static_cast<uint32_t>(kMinFrameLen)) return KBUS_ERR_MSG_FORMAT;
    msg.msgId = text.substr(14, 36);
    msg.msgType = static_cast<int>(hexField(text, 50, 4, "type"));
    uint32_t topicLen = hexField(text, 54, 2, "topic length");
    msg.topicLen = static_cast<int>(topicLen);
    if (topicLen < 1 || topicLen > static_cast<uint32_t>(kMaxTopicLen)) return KBUS_ERR_MSG_FORMAT;
    std::size_t pos = 56;
    if (pos + topicLen > text.size()) throw std::out_of_range("topic runs past the end");
    msg.topic = text.substr(pos, topicLen);
    pos += topicLen;
    msg.reply = digitField(text, pos, "reply");
    msg.qos = digitField(text, pos + 1, "qos");
    if (msg.reply > 1 || msg.qos > 1) return KBUS_ERR_MSG_FORMAT;
    pos += 2;
    if (pos + 4 > text.size()) throw std::out_of_range("protocol runs past the end");
    msg.protocol = text.substr(pos, 4);
    if (msg.protocol != kProtocolJson && msg.protocol != kProtocolProtobuf) return KBUS_ERR_MSG_FORMAT;
    pos += 4;
    if (pos > len) return KBUS_ERR_MSG_FORMAT;  // the header does not fit the declared length
    msg.body = text.substr(pos);
    return KBUS_OK;
  } catch (const std::exception& e) {
    busLog(kLogError, kfmt("解析%1%发生错误，错误原因：%2%", text, e.what()));
  } catch (...) {
    busLog(kLogError, kfmt("解析%1%发生未知错误", text));
  }
  return KBUS_ERR_MSG_FORMAT;
}

int64_t nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string nowMillisText() { return int64ToString(nowMillis()); }

}  // namespace KBUS
