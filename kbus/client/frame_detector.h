#pragma once
// Cuts complete frames out of an input ring buffer.
//
// Nothing from the wire is trusted: the length field must be 8 hexadecimal digits
// and lie between the smallest valid frame (63 bytes) and what the buffer can hold
// (capacity - 1). A bad length drops the magic and detection resynchronises at the
// next magic, so a declared length can never stall the stream.
#include "kbus/client/input_stream.h"
#include "kbus/client/kbus_msg.h"

#include <string>

namespace KBUS {

inline constexpr int kFramePrefixLen = 14;  // magic and length field
inline constexpr int kFrameStackBuffer = 0x28000;

// The declared total length of the 14-byte prefix, or 0 when the prefix does not
// start with the magic or its length field is not 8 hexadecimal digits.
int parseMsgLen(const char* prefix);

// Takes the next frame out of `input` into `frame`:
//   0  a frame was read;
//   13 malformed bytes were consumed (bad length: the magic is dropped; bad frame:
//      its declared length is consumed) and logged; the caller drops them;
//   15 no complete frame is stored.
// `who` is the "(socket : client id)" prefix of the log lines.
int detectFrame(KBInputStream& input, kbus_requestMsg& frame, const std::string& who);

}  // namespace KBUS
