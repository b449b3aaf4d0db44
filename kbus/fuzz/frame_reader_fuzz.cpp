// The frame reader on arbitrary text: it either rejects the text or yields a frame
// whose written form reads back to the same fields.
#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/kbus_msg.h"
#include "kbus/fuzz/fuzz_target.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (KBUS::setBusLogThreshold(0), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  KBUS::kbus_requestMsg frame;
  if (KBUS::kbus_requestMsg::toMsg(text, frame) != KBUS::KBUS_OK) return 0;

  // An accepted frame is fully valid and its declared length covers it.
  if (!frame.isWritable()) std::abort();
  if (frame.getMsgLen() < KBUS::kMinFrameLen || static_cast<size_t>(frame.getMsgLen()) > size)
    std::abort();

  KBUS::kbus_requestMsg again;
  const std::string written = frame.toString();
  if (KBUS::kbus_requestMsg::toMsg(written, again) != KBUS::KBUS_OK) std::abort();
  if (again.getMsgId() != frame.getMsgId() || again.getMsgType() != frame.getMsgType() ||
      again.getTopic() != frame.getTopic() || again.getReply() != frame.getReply() ||
      again.getQos() != frame.getQos() || again.getProtocol() != frame.getProtocol() ||
      again.getMsgBody() != frame.getMsgBody() ||
      static_cast<size_t>(again.getMsgLen()) != written.size())
    std::abort();
  return 0;
}
