#pragma once
// The broker's reply guard: frames with the reply flag that the broker handed to a
// client are written to it again, about every two seconds, until that client
// answers with a frame of type 1000 carrying the same message id.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "kbus/client/kbus_msg.h"
#include "platform/clock.h"

namespace kbusd {

class KBClient;

struct KBReplyMsgItem {
  KBClient* client = nullptr;
  KBUS::kbus_requestMsg frame;
  std::int64_t putTime = 0;  // monotonic milliseconds
};

class KBReplyMsgGuard {
 public:
  static constexpr int kIntervalMs = 2000;
  static constexpr std::int64_t kResendAgeMs = 1999;
  static constexpr std::size_t kPerClientLimit = 1000;

  static KBReplyMsgGuard* instance();
  explicit KBReplyMsgGuard(platform::Clock& clock = platform::system_monotonic_clock())
      : clock_(clock) {}
  ~KBReplyMsgGuard() { stop(); }

  // Guards a copy of the frame for its client; the same id replaces the older entry.
  // A client holds at most kPerClientLimit entries; the oldest goes first.
  void put(KBClient* client, const KBUS::kbus_requestMsg& frame);
  // The answer of `client` for `msgId`: stops the resending of that entry.
  void remove(KBClient* client, const std::string& msgId);

  // One pass: writes every entry older than kResendAgeMs to its client's connection
  // when the client's session is active. Returns the number written.
  int resendDue();

  int start();
  void stop();

 private:
  void worker();

  platform::Clock& clock_;
  mutable std::mutex lock_;
  std::map<KBClient*, std::map<std::string, KBReplyMsgItem>> clients_;
  std::mutex waitMutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace kbusd
