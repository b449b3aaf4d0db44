// The stream frame detector fed the input in chunks of varying size. The first two
// bytes choose the chunking and the buffer capacity (small capacities reach the
// bounds of the length check). Every frame cut out must read back; detection must
// always make progress and may never leave a full buffer it cannot take a frame from.
#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/frame_detector.h"
#include "kbus/client/input_stream.h"
#include "kbus/fuzz/fuzz_target.h"

#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Takes every frame the buffer holds; returns when the detector says nothing is complete.
void drain(KBUS::KBInputStream& input) {
  for (;;) {
    const int before = input.size();
    KBUS::kbus_requestMsg frame;
    const int rc = KBUS::detectFrame(input, frame, "(fuzz)");
    if (rc == KBUS::KBUS_ERR_NO_DATA) return;
    check(rc == KBUS::KBUS_OK || rc == KBUS::KBUS_ERR_MSG_FORMAT);
    check(input.size() < before);  // every answer but 15 consumes bytes
    if (rc == KBUS::KBUS_OK) {
      check(frame.isWritable());
      KBUS::kbus_requestMsg again;
      check(KBUS::kbus_requestMsg::toMsg(frame.toString(), again) == KBUS::KBUS_OK);
      check(again.getMsgBody() == frame.getMsgBody() && again.getTopic() == frame.getTopic());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (KBUS::setBusLogThreshold(0), true);
  (void)quiet;
  if (size < 2) return 0;
  const int capacities[] = {KBUS::kSessionInputCapacity, 64, 100, 400, 4096};
  const int capacity = capacities[data[0] % 5];
  kbusfuzz::Chooser choose(data[1]);
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  size_t left = size - 2;

  KBUS::KBInputStream input(capacity);
  while (left > 0) {
    const size_t chunk = choose.upTo(choose.next() % 4 == 0 ? 1 : 300);
    const int n = input.writeSome(bytes, static_cast<int>(chunk < left ? chunk : left));
    bytes += n;
    left -= static_cast<size_t>(n);
    drain(input);
    // After draining, a full buffer would stall the connection for good.
    check(input.freeSpace() > 0);
  }
  return 0;
}
