#pragma once
// Sessions of registered connections and the session thread that cuts frames out of
// their input and hands them to the dispatcher.
//
// Sessions are shared: the manager's map, the notifier's queue and the connection
// each hold one, so a session is never freed while it is still queued. A session
// keeps its connection alive until the connection ends (broken, refused or closed),
// which unlinks them.
#include "kbus/client/frame_detector.h"
#include "kbus/client/input_stream.h"
#include "kbus/client/notifier.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace KBUS {

class KBConnection;

class KBSession {
 public:
  static std::shared_ptr<KBSession> create(int handle, bool alive);
  static std::shared_ptr<KBSession> createStopMarker();

  std::shared_ptr<KBConnection> connection() const;
  void setConnection(const std::shared_ptr<KBConnection>& connection);
  const std::string& clientId() const { return clientId_; }
  void setClientId(const std::string& id) { clientId_ = id; }
  int handle() const { return handle_; }
  bool isAlive() const { return alive_.load(); }
  void setAlive(bool alive) { alive_.store(alive); }
  bool isStopMarker() const { return stopMarker_; }
  KBInputStream& input() { return *input_; }
  // "(socket : client id)" for log lines.
  std::string who() const;

 private:
  KBSession(int handle, bool alive, bool stopMarker);
  mutable std::mutex mutex_;
  std::shared_ptr<KBConnection> connection_;  // cleared when the connection ends
  std::string clientId_;
  int handle_;
  std::atomic<bool> alive_;
  bool stopMarker_;
  std::unique_ptr<KBInputStream> input_;
};

// Queue of sessions with received bytes, from the I/O thread to the session thread.
class KBInputStreamNotifier {
 public:
  static KBInputStreamNotifier& instance();
  void push(const std::shared_ptr<KBSession>& session);
  // The next queued session; null when the wait ended without one.
  std::shared_ptr<KBSession> pop(int64_t timeoutMs = -1);

 private:
  std::mutex mutex_;
  std::deque<std::shared_ptr<KBSession>> queue_;
  SemaphoreNotifier notifier_;
};

// 0 frame read, 13 malformed bytes dropped, 15 nothing complete.
int detectMsg(KBSession& session, kbus_requestMsg& frame);

class KBSessionManager {
 public:
  static KBSessionManager& instance();

  // Starts the session thread (when not running). 0.
  int open();
  void add(const std::shared_ptr<KBSession>& session);
  void remove(const std::shared_ptr<KBSession>& session);
  std::shared_ptr<KBSession> current() const;
  // Asks the session thread to stop and wakes it.
  void stop();
  bool isStopped() const { return stopped_.load(); }
  // Joins the stopped thread (or lets it go when it is the caller).
  void release();
  bool isSessionThread() const;
  std::size_t sessionCount() const;

 private:
  KBSessionManager() = default;
  void svc();
  void drain(const std::shared_ptr<KBSession>& session);

  mutable std::mutex mutex_;
  std::map<KBSession*, std::shared_ptr<KBSession>> sessions_;
  std::shared_ptr<KBSession> current_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> stopped_{true};
  std::mutex threadMutex_;
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
};

}  // namespace KBUS
