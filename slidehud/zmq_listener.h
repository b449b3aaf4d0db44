#pragma once
// Receives the add-in's texts: a PULL socket bound on 127.0.0.1:<port>, polled by the
// listener thread (every 200 ms while idle), each message reported on `messageSignal`
// on that thread. A message longer than kMaxWordBytes (addin_words.h) is never taken
// in: ZeroMQ drops its sender's connection, which the monitor reports as a disconnect.
// A connection that stalls (no greeting within 5 s, or a ping unanswered for 5 s, the
// pings going out every second) is dropped too; after drops the listener hands the
// freed memory back to the system.
#include "slidehud/zmq_monitor.h"

#include <atomic>
#include <chrono>

class ZmqListener : public ZmqMonitor {
 public:
  // The data is zero-terminated and valid for the call only.
  boost::signals2::signal<void(char* data, int length)> messageSignal;

  ZmqListener() = default;
  ~ZmqListener();  // stops what still runs
  ZmqListener(const ZmqListener&) = delete;
  ZmqListener& operator=(const ZmqListener&) = delete;

  void setPort(unsigned short port) { port_ = port; }
  // Creates the context and starts the listener thread, which binds the socket and
  // starts its monitor. A bind failure ends that thread only (see receiving()).
  bool start();
  void run();
  // Asks the listener thread (which then ends its monitor thread) to end; returns at
  // once. Any thread, any number of times.
  void requestStop();
  // Ends and joins both threads, then ends the context. Nothing to do before start().
  void stop();

  // True while the listener thread polls its bound socket.
  bool receiving() const { return receiving_.load(); }

 private:
  // On the listener thread: after new drops, at most once a second, the heap's free
  // pages go back to the system.
  void releaseMemoryAfterDrops();

  InterruptibleThread listenerThread_;
  unsigned dropsReleased_ = 0;
  std::chrono::steady_clock::time_point lastRelease_;
  void* context_ = nullptr;
  unsigned short port_ = 0;
  std::atomic<bool> receiving_{false};
};
