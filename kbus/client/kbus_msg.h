#pragma once
// One bus frame and its text codec.
//
// Layout (T = topic length): magic "{kbus!" (6) | total length, 8 hex digits |
// message id (36) | message type, 4 hex digits | T, 2 hex digits | topic (T) |
// reply digit | qos digit | protocol (4) | body. Total length = 62 + T + body.
#include "kbus/client/kbus_export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace KBUS {

inline constexpr int kFrameHeaderLen = 62;  // everything but topic and body
inline constexpr int kMinFrameLen = 63;     // a topic has at least one byte
inline constexpr int kMaxTopicLen = 255;

class KBUS_API kbus_msg {
 public:
  kbus_msg();
  kbus_msg(const std::string& msgId, int msgType, const std::string& body);
  kbus_msg(const kbus_msg&);
  kbus_msg(kbus_msg&&) noexcept;
  kbus_msg& operator=(const kbus_msg&);
  kbus_msg& operator=(kbus_msg&&) noexcept;
  // Virtual: frames are held and deleted through base pointers.
  virtual ~kbus_msg();

  virtual void setMsgLen(int len) = 0;
  virtual int getMsgLen() = 0;

  // A new version-4 random UUID, 36 characters, lower-case.
  static std::string createMsgId();

  std::string getMagic() const { return magic; }
  void setMagic(const std::string& v) { magic = v; }
  std::string getMsgId() const { return msgId; }
  void setMsgId(const std::string& v) { msgId = v; }
  int getMsgType() const { return msgType; }
  void setMsgType(int v) { msgType = v; }
  std::string getMsgBody() const { return body; }
  void setMsgBody(const std::string& v) { body = v; }

 protected:
  std::string magic;
  int msgLen = 0;
  std::string msgId;
  int msgType = 0;
  std::string body;
};

class KBUS_API kbus_requestMsg : public kbus_msg {
 public:
  kbus_requestMsg();
  kbus_requestMsg(const std::string& msgId, int msgType, const std::string& topic,
                  const std::string& body, int reply, int qos, const std::string& protocol);
  // With a new message id; what programs use to publish.
  kbus_requestMsg(int msgType, const std::string& topic, const std::string& body, int reply,
                  int qos, const std::string& protocol);
  kbus_requestMsg(const kbus_requestMsg&);
  kbus_requestMsg(kbus_requestMsg&&) noexcept;
  kbus_requestMsg& operator=(const kbus_requestMsg&);
  kbus_requestMsg& operator=(kbus_requestMsg&&) noexcept;
  ~kbus_requestMsg() override;

  void setMsgLen(int len) override { msgLen = len; }
  int getMsgLen() override { return msgLen; }
  int msgLength() const { return msgLen; }

  std::string getTopic() const { return topic; }
  void setTopic(const std::string& v) { topic = v; }
  int getTopicLen() const { return topicLen; }
  void setTopicLen(int v) { topicLen = v; }
  int getReply() const { return reply; }
  void setReply(int v) { reply = v; }
  int getQos() const { return qos; }
  void setQos(int v) { qos = v; }
  std::string getProtocol() const { return protocol; }
  void setProtocol(const std::string& v) { protocol = v; }

  // The frame text: the stored fields, with the total length field computed from
  // what is written (62 + topic + body).
  std::string toString() const;
  // Reads one frame from `text`; 0, or 13 when the text is not a valid frame. The
  // fields read before a failure are stored in `msg`.
  static int toMsg(const std::string& text, kbus_requestMsg& msg);
  static int toMsg(const char* text, std::size_t size, kbus_requestMsg& msg);
  // The frame text with the body converted for log lines.
  std::string toLogString() const;
  // True when the frame can be written as a valid frame: magic, 36-character id,
  // type 0..0xffff, topic 1..255 bytes, reply and qos 0 or 1, protocol "0201" or "0101".
  bool isWritable() const;

 protected:
  int topicLen = 0;
  std::string topic;
  int reply = 0;
  int qos = 0;
  std::string protocol;
};

// System clock in milliseconds since 1970-01-01 UTC, and the same as decimal text.
KBUS_API int64_t nowMillis();
KBUS_API std::string nowMillisText();

}  // namespace KBUS
