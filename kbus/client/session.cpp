#include "kbus/client/session.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/connection.h"
#include "kbus/client/dispatcher.h"
#include "kbus/client/error_codes.h"
#include "platform/thread.h"

#include <chrono>

namespace KBUS {

KBSession::KBSession(int handle, bool alive, bool stopMarker)
    : handle_(handle), alive_(alive), stopMarker_(stopMarker),
      input_(stopMarker ? nullptr : new KBInputStream(kSessionInputCapacity)) {}

std::shared_ptr<KBSession> KBSession::create(int handle, bool alive) {
  return std::shared_ptr<KBSession>(new KBSession(handle, alive, false));
}

std::shared_ptr<KBSession> KBSession::createStopMarker() {
  return std::shared_ptr<KBSession>(new KBSession(-1, true, true));
}

std::shared_ptr<KBConnection> KBSession::connection() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection_;
}

void KBSession::setConnection(const std::shared_ptr<KBConnection>& connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connection_ = connection;
}

std::string KBSession::who() const {
  return "(" + std::to_string(handle_) + " : " + clientId_ + ")";
}

KBInputStreamNotifier& KBInputStreamNotifier::instance() {
  static KBInputStreamNotifier* notifier = new KBInputStreamNotifier();
  return *notifier;
}

void KBInputStreamNotifier::push(const std::shared_ptr<KBSession>& session) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(session);
  }
  notifier_.notify();
}

std::shared_ptr<KBSession> KBInputStreamNotifier::pop(int64_t timeoutMs) {
  if (notifier_.wait(timeoutMs) != kWaitSemaphore) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return nullptr;
  std::shared_ptr<KBSession> s = std::move(queue_.front());
  queue_.pop_front();
  return s;
}

int detectMsg(KBSession& session, kbus_requestMsg& frame) {
  return detectFrame(session.input(), frame, session.who());
}

KBSessionManager& KBSessionManager::instance() {
  static KBSessionManager* manager = new KBSessionManager();
  return *manager;
}

int KBSessionManager::open() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (thread_.joinable()) {
    if (!stopped_.load()) return KBUS_OK;  // already running
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
  stopRequested_.store(false);
  stopped_.store(false);
  thread_ = platform::start_thread([this] { svc(); });
  return KBUS_OK;
}

void KBSessionManager::svc() {
  threadId_.store(std::this_thread::get_id());
  busLog(kLogInfo, "启动会话管理线程");
  KBInputStreamNotifier& notifier = KBInputStreamNotifier::instance();
  for (;;) {
    std::shared_ptr<KBSession> session = notifier.pop();
    if (!session) continue;  // a wait without an entry: wait again
    if (session->isStopMarker()) {
      if (stopRequested_.load()) break;
      continue;  // a stale marker of an earlier stop
    }
    try {
      drain(session);
    } catch (const std::exception& e) {
      busLogF(kLogError, "%1%会话处理异常：%2%", session->who(), e.what());
    } catch (...) {
      busLogF(kLogError, "%1%会话处理异常", session->who());
    }
  }
  busLog(kLogInfo, "结束会话管理线程");
  threadId_.store(std::thread::id());
  stopped_.store(true);
}

void KBSessionManager::drain(const std::shared_ptr<KBSession>& session) {
  // However the frames' handling ends, the connection reads again: one that paused
  // on a full input would otherwise stay deaf for good.
  struct Resume {
    const std::shared_ptr<KBSession>& session;
    ~Resume() {
      if (auto connection = session->connection()) connection->resumeRead();
    }
  } resume{session};
  for (;;) {
    kbus_requestMsg frame;
    int result = detectMsg(*session, frame);
    if (result == KBUS_OK) {
      dispatchMsg(*session, frame);
    } else if (result == KBUS_ERR_MSG_FORMAT) {
      // Logged by the detector and dropped: echoing it back would break the peer.
      continue;
    } else {
      break;
    }
  }
  if (!session->isAlive()) remove(session);
}

void KBSessionManager::add(const std::shared_ptr<KBSession>& session) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_[session.get()] = session;
  current_ = session;
}

void KBSessionManager::remove(const std::shared_ptr<KBSession>& session) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(session.get());
  if (it == sessions_.end()) return;
  busLogF(kLogInfo, "(%1% : %2%)会话从内存中删除", session->handle(), session->clientId());
  sessions_.erase(it);
  if (current_ == session) current_.reset();
}

std::shared_ptr<KBSession> KBSessionManager::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

std::size_t KBSessionManager::sessionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.size();
}

void KBSessionManager::stop() {
  stopRequested_.store(true);
  KBInputStreamNotifier::instance().push(KBSession::createStopMarker());
}

bool KBSessionManager::isSessionThread() const {
  return threadId_.load() == std::this_thread::get_id();
}

void KBSessionManager::release() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id() || !stopped_.load()) thread_.detach();
  else thread_.join();
}

}  // namespace KBUS
