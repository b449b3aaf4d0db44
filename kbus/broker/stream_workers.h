#pragma once
// The broker's two stream workers and their queues. The input worker cuts frames
// out of each connection's received bytes, dispatches them and writes the frames
// they routed to subscribers; the output worker writes what is left queued for a
// client when its connection catches up (write completions) or comes back.
#include <atomic>
#include <memory>
#include <thread>

#include "kbus/broker/notified_queue.h"

namespace kbusd {

class KBBrokerSession;
class KBConnection;

// Connections with new input, in arrival order (a connection is queued once until
// the worker begins to drain it; the worker drains all its complete frames at each turn).
class KBInputStreamNotifier {
 public:
  static KBInputStreamNotifier* instance();
  void push(std::shared_ptr<KBConnection> connection) { queue_.push(std::move(connection)); }
  bool pop(std::shared_ptr<KBConnection>& connection, int timeoutMs) {
    return queue_.pop(connection, timeoutMs);
  }
  void stop() { queue_.stop(); }
  bool stopped() const { return queue_.stopped(); }
  bool empty() const { return queue_.empty(); }

 private:
  NotifiedQueue<std::shared_ptr<KBConnection>> queue_;
};

// Sessions with frames to write. Each session is queued at most once at a time.
class KBOutputStreamNotifier {
 public:
  static KBOutputStreamNotifier* instance();
  // Queues the session unless it is queued already. Called by the input worker
  // while it dispatches, the session is written out by the input worker itself at
  // the end of that connection's batch.
  void schedule(KBBrokerSession* session);
  // Queues a session that is marked as scheduled already.
  void requeue(KBBrokerSession* session);
  bool pop(KBBrokerSession*& session, int timeoutMs) { return queue_.pop(session, timeoutMs); }
  void stop() { queue_.stop(); }
  bool stopped() const { return queue_.stopped(); }

 private:
  NotifiedQueue<KBBrokerSession*> queue_;
};

class KBInputstreamHandler {
 public:
  static KBInputstreamHandler* instance();
  int start();
  void stop();  // wakes and joins the worker
  // Cuts and dispatches every complete frame stored for the connection.
  static void drain(const std::shared_ptr<KBConnection>& connection);
  // The same on the calling thread, when the worker has nothing to do and nobody
  // drains this connection now; false (nothing done) otherwise. Lets the event loop
  // dispatch a lone frame without waking the worker.
  bool drainIfIdle(const std::shared_ptr<KBConnection>& connection);

 private:
  static void drainLocked(const std::shared_ptr<KBConnection>& connection);
  void worker();
  std::thread thread_;
  std::atomic<bool> busy_{false};  // the worker holds a connection
};

class KBOutputstreamHandler {
 public:
  static KBOutputstreamHandler* instance();
  int start();
  void stop();
  // Writes the session's queued frames while its connection keeps up.
  static void deliver(KBBrokerSession* session);

 private:
  void worker();
  std::thread thread_;
};

}  // namespace kbusd
