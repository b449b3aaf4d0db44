#include "slidehud/zmq_sender.h"

#include "platform/thread.h"
#include "slidehud/overlay_log.h"

#include <zmq.h>

#include <cerrno>

namespace {
constexpr const char* kMonitorAddress = "inproc://monitor.push";
constexpr int kSendTimeoutMs = 200;
}  // namespace

ZmqSender::~ZmqSender() { stop(); }

bool ZmqSender::start() {
  stop();
  context_ = zmq_ctx_new();
  if (!context_) return false;
  socket_ = zmq_socket(context_, ZMQ_PUSH);
  if (!socket_) {
    zmq_ctx_term(context_);
    context_ = nullptr;
    return false;
  }
  const int linger = 0;
  zmq_setsockopt(socket_, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(socket_, ZMQ_SNDTIMEO, &kSendTimeoutMs, sizeof kSendTimeoutMs);
  address_ = "tcp://127.0.0.1:" + std::to_string(port_);

  bool ok = zmq_socket_monitor(socket_, kMonitorAddress, ZMQ_EVENT_ALL) == 0;
  if (ok) {
    monitored_ = true;
    void* context = context_;
    monitorThread_.start([this, context] { ZmqMonitor::run(context, kMonitorAddress); });
    ok = zmq_connect(socket_, address_.c_str()) == 0;
    connected_ = ok;
  }
  // Set up first, then handed over: from here on only the worker uses the socket.
  startWorker();
  return ok;
}

void ZmqSender::stop() {
  stopWorker();
  // ZeroMQ hands monitor events over with blocking sends: the monitor is stopped while
  // its watching end is still connected, and only then is that end let go.
  if (monitored_) zmq_socket_monitor(socket_, nullptr, 0);
  monitorThread_.interrupt();
  monitorThread_.join();
  if (socket_) {
    if (connected_) zmq_disconnect(socket_, address_.c_str());
    zmq_close(socket_);
    socket_ = nullptr;
  }
  monitored_ = false;
  connected_ = false;
  if (context_) {
    zmq_ctx_term(context_);
    context_ = nullptr;
  }
}

void ZmqSender::send(const std::string& text) { enqueue(text.data(), text.size()); }

void ZmqSender::enqueue(const char* data, size_t length) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!accepting_) return;
    queue_.emplace_back(data, length);
  }
  queueChanged_.notify_all();
}

void ZmqSender::startWorker() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopWorker_ = false;
    accepting_ = true;
  }
  worker_ = platform::start_thread([this] { run(); });
}

void ZmqSender::run() {
  for (;;) {
    std::string text;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueChanged_.wait(lock, [this] { return stopWorker_ || !queue_.empty(); });
      if (stopWorker_) return;
      text = std::move(queue_.front());
      queue_.pop_front();
    }
    if (zmq_send(socket_, text.data(), text.size(), 0) < 0) {
      const int error = zmq_errno();
      OverlayLog::instance().error("zmq send error", error == EAGAIN ? "timeout" : zmq_strerror(error), text);
    }
  }
}

void ZmqSender::stopWorker() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopWorker_ = true;
    accepting_ = false;
    queue_.clear();
  }
  queueChanged_.notify_all();
  if (worker_.joinable()) worker_.join();
}
