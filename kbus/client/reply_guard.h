#pragma once
// Keeps a copy of each request that awaits the broker's answer. A request still
// unanswered 2000 ms after it was added is shown to the host (onGetReplyMsgFailure)
// at every pass: -1 drops it, anything else sends it again on the current
// connection; a callback that throws keeps it too (one line names the callback)
// and the pass goes on with the other requests. Ages come from a monotonic clock.
#include "kbus/client/kbus_msg.h"
#include "kbus/client/notifier.h"
#include "platform/clock.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace KBUS {

struct KBReplyMsgItem {
  int64_t addedMs = 0;
  kbus_requestMsg request;
};

class KBReplyMsgGuard {
 public:
  static constexpr int64_t kDueAfterMs = 2000;

  static KBReplyMsgGuard& instance();

  void add(const kbus_requestMsg& request);
  void remove(const std::string& msgId);
  bool isEmpty();
  // Forgets every request it waits for (a test's fresh start).
  void clear();
  bool contains(const std::string& msgId);

  // Starts the worker thread (when not running).
  void start();
  // Asks the worker to end and wakes it.
  void stop();
  bool workerEnded() const { return ended_.load(); }
  void release();

  // One pass over the due entries (what the worker does every 2000 ms).
  void runPass();
  // The clock the ages come from (tests drive a fake one).
  void setClock(platform::Clock* clock);

 private:
  KBReplyMsgGuard() = default;
  void worker();

  std::mutex mutex_;
  std::map<std::string, KBReplyMsgItem> entries_;
  SemaphoreNotifier wakeup_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> ended_{true};
  std::atomic<platform::Clock*> clock_{nullptr};
  std::mutex threadMutex_;
  std::thread thread_;
};

}  // namespace KBUS
