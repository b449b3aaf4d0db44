#pragma once
// Decoding of what arrives on the bus, before anything reaches the window: one frame
// becomes a small typed value, the window messages it asks for (in the order they
// are to be sent) or the fault that refuses it. Every member may be missing, of the
// wrong kind or out of range; a refused message asks for nothing. Pure code: no bus
// client, no window, no display.
#include <cstdint>
#include <string>
#include <vector>

namespace spotlight {

struct WindowOrder {
  uint32_t msg = 0;
  uintptr_t wparam = 0;
  bool operator==(const WindowOrder& o) const { return msg == o.msg && wparam == o.wparam; }
};

struct DecodedMessage {
  bool business = false;  // an application frame (type 100): it is logged
  std::string type;       // the type word
  std::string data;       // the data text
  std::string directive;  // the order or directive word, when read
  std::vector<WindowOrder> orders;
  std::string fault;      // not empty: the message is refused for this reason
};

// The application frame type that carries business messages.
inline constexpr int kBusinessFrameType = 100;

// A whole frame: its message type and its body (a serialised business message).
DecodedMessage decodeFrame(int frameType, const std::string& body);
// A business message's type word and data text.
DecodedMessage decodeBusinessMsg(const std::string& type, const std::string& data);

}  // namespace spotlight
