#include "kbus/client/reply_guard.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/connection.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/host_call.h"
#include "kbus/client/kbus_client.h"
#include "kbus/client/session.h"
#include "platform/thread.h"

#include <cstdlib>
#include <vector>

namespace KBUS {

KBReplyMsgGuard& KBReplyMsgGuard::instance() {
  static KBReplyMsgGuard* guard = new KBReplyMsgGuard();
  return *guard;
}

void KBReplyMsgGuard::setClock(platform::Clock* clock) { clock_.store(clock); }

void KBReplyMsgGuard::add(const kbus_requestMsg& request) {
  platform::Clock* clock = clock_.load();
  const int64_t now = clock ? clock->now_ms() : platform::monotonic_ms();
  const std::string clientId = GlobalCache::instance().clientId();
  std::lock_guard<std::mutex> lock(mutex_);
  busLogF(kLogDebug, "(-- : %1%)将消息%2%放入回复守护队列中", clientId, request.getMsgId());
  entries_[request.getMsgId()] = KBReplyMsgItem{now, request};
}

void KBReplyMsgGuard::remove(const std::string& msgId) {
  const std::string clientId = GlobalCache::instance().clientId();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(msgId);
  if (it == entries_.end()) {
    busLogF(kLogError, "(-- : %1%)回复守护队列中没有找到这条消息%2%", clientId, msgId);
    return;
  }
  busLogF(kLogDebug, "(-- : %1%)删除回复守护队列中的消息%2%", clientId, msgId);
  entries_.erase(it);
}

bool KBReplyMsgGuard::isEmpty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.empty();
}

void KBReplyMsgGuard::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

bool KBReplyMsgGuard::contains(const std::string& msgId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.count(msgId) != 0;
}

void KBReplyMsgGuard::start() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (thread_.joinable()) {
    if (!ended_.load()) return;
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
  stopRequested_.store(false);
  ended_.store(false);
  thread_ = platform::start_thread([this] { worker(); });
}

void KBReplyMsgGuard::stop() {
  stopRequested_.store(true);
  wakeup_.notify();
}

void KBReplyMsgGuard::release() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id() || !ended_.load()) thread_.detach();
  else thread_.join();
}

void KBReplyMsgGuard::runPass() {
  const std::string clientId = GlobalCache::instance().clientId();
  std::map<std::string, KBReplyMsgItem> copy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.empty()) return;
    copy = entries_;
  }
  platform::Clock* clock = clock_.load();
  for (auto& entry : copy) {
    const int64_t now = clock ? clock->now_ms() : platform::monotonic_ms();
    if (std::llabs(now - entry.second.addedMs) < kDueAfterMs) continue;
    kbus_callback* cb = GlobalCache::instance().callback();
    // A callback that throws said nothing: the request is kept and sent again, and
    // the pass goes on with the others.
    int verdict = 0;
    if (cb)
      callHost("(-- : " + clientId + ")", "onGetReplyMsgFailure",
               [&] { verdict = cb->onGetReplyMsgFailure(entry.second.request); });
    if (verdict == -1) {
      remove(entry.first);
      continue;
    }
    if (!GlobalCache::instance().statusIs(2)) {
      busLogF(kLogWarn, "(-- : %1%)因为连接未建立，不能发送回复守护队列中的消息%2%", clientId, entry.first);
      continue;
    }
    std::shared_ptr<KBSession> session = KBSessionManager::instance().current();
    std::shared_ptr<KBConnection> connection = session ? session->connection() : nullptr;
    if (connection) {
      busLogF(kLogDebug, "(-- : %1%)发送回复守护队列中的消息%2%", clientId, entry.first);
      connection->send(entry.second.request);
    }
  }
}

void KBReplyMsgGuard::worker() {
  busLog(kLogInfo, "启动回复消息处理线程");
  for (;;) {
    wakeup_.wait(kDueAfterMs);
    if (stopRequested_.load()) break;
    try {
      runPass();
    } catch (...) {
      busLog(kLogError, "异常KBReplyMsgGuard::worker()");
    }
  }
  busLog(kLogInfo, "结束回复消息处理线程");
  ended_.store(true);
}

}  // namespace KBUS
