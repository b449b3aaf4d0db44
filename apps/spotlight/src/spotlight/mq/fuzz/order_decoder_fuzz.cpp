// The decoding of incoming bus messages. Input: one mode byte, then either a whole
// frame body (even modes; the frame type is 100 unless the mode's bit 1 is set) or,
// for odd modes, the type word chosen by the second byte and the data text after it.
// Whatever comes in, the decoding must return, and a refused message asks for no
// window message.
#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/order_decoder.h"
#include "kbus/fuzz/fuzz_target.h"

#include <cstdlib>
#include <string>

namespace {

bool knownMessage(uint32_t msg) {
  using namespace spotlight;
  switch (msg) {
    case kMsgDraftEntrance: case kMsgShareEntrance: case kMsgInteractEntrance: case kMsgShow:
    case kMsgExit: case kMsgClassState: case kMsgHide: case kMsgLoginState:
    case kMsgDiscussEntrance:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const char* const types[] = {"toolbar", "pollbox", "ebook", "spotlight", ""};
  spotlight::DecodedMessage decoded;
  if (data[0] & 1) {
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    decoded = spotlight::decodeBusinessMsg(types[data[1] % 5], text);
  } else {
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    decoded = spotlight::decodeFrame((data[0] & 2) ? 99 : 100, body);
  }
  if (!decoded.fault.empty() && !decoded.orders.empty()) std::abort();
  if (decoded.orders.size() > 3) std::abort();
  for (const auto& order : decoded.orders) {
    if (!knownMessage(order.msg)) std::abort();
    if (order.msg == spotlight::kMsgLoginState && order.wparam > 1) std::abort();
  }
  return 0;
}
