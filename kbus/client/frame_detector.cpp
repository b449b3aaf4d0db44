#include "kbus/client/frame_detector.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/text_helpers.h"
#include "platform/debug_sink.h"

#include <cstring>
#include <vector>

namespace KBUS {

int parseMsgLen(const char* prefix) {
  if (std::memcmp(prefix, kMagic, 6) != 0) return 0;
  uint32_t len = 0;
  if (!parseHex(std::string(prefix + 6, 8), len) || len > 0x7fffffffu) return 0;
  return static_cast<int>(len);
}

int detectFrame(KBInputStream& input, kbus_requestMsg& frame, const std::string& who) {
  if (input.size() == 0) return KBUS_ERR_NO_DATA;
  if (!input.skipToMagic(kMagic, 6)) {
    busLog(kLogDebug, who + "没有找到消息头，探测结束");
    return KBUS_ERR_NO_DATA;
  }
  platform::debug_output(std::string(kClientLogTag) + " " + who + "检测是否有完整的消息\r\n");
  char prefix[kFramePrefixLen];
  if (!input.peek(prefix, kFramePrefixLen)) {
    busLog(kLogDebug, who + "消息不完整，探测结束");
    return KBUS_ERR_NO_DATA;
  }
  const int len = parseMsgLen(prefix);
  // A length no frame can have (not hexadecimal, shorter than the smallest frame, or
  // more than the buffer can ever hold) would stall or loop: drop this magic and let
  // the next call resynchronise at the next one.
  if (len < kMinFrameLen || len > input.capacity() - 1) {
    input.skip(1);
    busLog(kLogError, kfmt("%1%消息长度不正确：%2%", who, std::string(prefix, kFramePrefixLen)));
    return KBUS_ERR_MSG_FORMAT;
  }
  if (input.size() < len) {
    busLog(kLogDebug, who + "消息不完整，探测结束");
    return KBUS_ERR_NO_DATA;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(len));
  if (input.read(&text[0], len) != KBInputStream::kReadDone) {
    busLog(kLogError, kfmt("%1%消息长度不正确：%2%", who, std::string(prefix, kFramePrefixLen)));
    return KBUS_ERR_MSG_FORMAT;
  }
  if (kbus_requestMsg::toMsg(text, frame) != KBUS_OK) {
    busLog(kLogError, kfmt("%1%消息格式不正确：%2%", who, text));
    return KBUS_ERR_MSG_FORMAT;
  }
  if (text.find("0904T000") == std::string::npos && busLogThreshold() >= kLogDebug)
    busLog(kLogDebug, kfmt("%1%消息格式正确：%2%", who, frame.toLogString()));
  return KBUS_OK;
}

}  // namespace KBUS
