#pragma once
// Sends texts to the add-in: a PUSH socket connected to 127.0.0.1:<port>, fed from a
// first-in first-out queue by one worker thread, the socket's only user while it
// runs. A text that cannot be handed to the socket within 200 ms is dropped with an
// error line in the log.
#include "slidehud/zmq_monitor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class ZmqSender : public ZmqMonitor {
 public:
  ZmqSender() = default;
  ~ZmqSender();  // stops what still runs
  ZmqSender(const ZmqSender&) = delete;
  ZmqSender& operator=(const ZmqSender&) = delete;

  void setPort(unsigned short port) { port_ = port; }
  // Creates the socket, starts its monitor, connects and starts the worker. False
  // when a step failed; the worker then runs anyway and texts are still queued
  // (a socket that cannot deliver drops them after the timeout). Restarts when
  // started already.
  bool start();
  // Ends the worker (texts still queued are dropped), the monitor and the socket.
  // Nothing to do before start().
  void stop();
  // Queues a text; nothing while the sender is not started.
  void send(const std::string& text);

  void enqueue(const char* data, size_t length);

 private:
  void startWorker();
  void run();
  void stopWorker();

  unsigned short port_ = 0;
  std::string address_;
  void* context_ = nullptr;
  void* socket_ = nullptr;
  bool monitored_ = false;
  bool connected_ = false;

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<std::string> queue_;
  bool accepting_ = false;  // texts are queued only while the worker runs
  bool stopWorker_ = false;
  std::thread worker_;
};
