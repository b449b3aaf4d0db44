#include "slidehud/zmq_listener.h"

#include <zmq.h>

#include "platform/process_info.h"
#include "slidehud/addin_words.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr const char* kMonitorAddress = "inproc://monitor.pull";
constexpr int kHandshakeMs = 5000;
constexpr int kHeartbeatMs = 1000;
constexpr int kHeartbeatTimeoutMs = 5000;
}

ZmqListener::~ZmqListener() { stop(); }

bool ZmqListener::start() {
  if (context_) return false;
  context_ = zmq_ctx_new();
  if (!context_) return false;
  try {
    listenerThread_.start([this] { run(); });
  } catch (const std::exception&) {
    zmq_ctx_term(context_);
    context_ = nullptr;
    return false;
  }
  return true;
}

void ZmqListener::run() {
  void* socket = zmq_socket(context_, ZMQ_PULL);
  if (!socket) {
    std::cout << "zmq socket error" << std::endl;
    return;
  }
  int linger = 0;
  zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof linger);
  const std::string address = "tcp://127.0.0.1:" + std::to_string(port_);
  bool monitored = false;
  bool bound = false;
  try {
    // A message longer than any word is never held: ZeroMQ drops the sender's
    // connection as soon as the message's length has come in, before it takes memory
    // for it (the monitor reports the drop).
    const int64_t maxBytes = static_cast<int64_t>(slidehud::kMaxWordBytes);
    if (zmq_setsockopt(socket, ZMQ_MAXMSGSIZE, &maxBytes, sizeof maxBytes) != 0)
      throw std::runtime_error("zmq maxmsgsize error");
    // A connection that does not finish the greeting within kHandshakeMs, or that
    // leaves a ping unanswered for kHeartbeatTimeoutMs (a peer that went quiet, also in
    // the middle of a message: only a whole message counts as an answer), is dropped,
    // so stalled connections hold no descriptors and no memory past that bound. A
    // ZeroMQ peer such as the add-in's socket answers the pings by itself.
    if (zmq_setsockopt(socket, ZMQ_HANDSHAKE_IVL, &kHandshakeMs, sizeof kHandshakeMs) != 0 ||
        zmq_setsockopt(socket, ZMQ_HEARTBEAT_IVL, &kHeartbeatMs, sizeof kHeartbeatMs) != 0 ||
        zmq_setsockopt(socket, ZMQ_HEARTBEAT_TIMEOUT, &kHeartbeatTimeoutMs, sizeof kHeartbeatTimeoutMs) != 0)
      throw std::runtime_error("zmq heartbeat error");
    // Only the drops are watched: ZeroMQ hands events over with blocking sends, and a
    // burst of connections would otherwise hold up its I/O thread, the add-in's
    // messages with it, until the monitor has read every event.
    if (zmq_socket_monitor(socket, kMonitorAddress, ZMQ_EVENT_DISCONNECTED) != 0)
      throw std::runtime_error("zmq monitor error");
    monitored = true;
    void* context = context_;
    monitorThread_.start([this, context] { ZmqMonitor::run(context, kMonitorAddress); });
    if (zmq_bind(socket, address.c_str()) != 0) throw std::runtime_error("zmq bind error");
    bound = true;
    receiving_ = true;
    // Room for the longest message the socket lets through and its terminating zero.
    std::vector<char> buffer(slidehud::kMaxWordBytes + 1);
    for (;;) {
      zmq_pollitem_t item{socket, 0, ZMQ_POLLIN, 0};
      const int ready = zmq_poll(&item, 1, 0);
      if (ready < 0) throw std::runtime_error("zmq poll error");
      if (ready == 0) {
        releaseMemoryAfterDrops();
        listenerThread_.wait(200);
        continue;
      }
      zmq_msg_t message;
      zmq_msg_init(&message);
      if (zmq_msg_recv(&message, socket, ZMQ_DONTWAIT) < 0) {
        zmq_msg_close(&message);
        if (zmq_errno() != EAGAIN) throw std::runtime_error("zmq recv error");
      } else if (zmq_msg_size(&message) == 0 || zmq_msg_size(&message) >= buffer.size()) {
        // An empty message is skipped; a longer one than the buffer never comes in
        // (see ZMQ_MAXMSGSIZE above).
        zmq_msg_close(&message);
      } else {
        const size_t length = zmq_msg_size(&message);
        std::memcpy(buffer.data(), zmq_msg_data(&message), length);
        buffer[length] = '\0';
        zmq_msg_close(&message);
        messageSignal(buffer.data(), static_cast<int>(length));
      }
      listenerThread_.wait(1);
    }
  } catch (const std::exception& e) {
    receiving_ = false;
    if (bound) zmq_unbind(socket, address.c_str());
    // ZeroMQ hands monitor events over with blocking sends, so the watching end stays
    // connected until the monitor is stopped: stop it, close the socket, and only then
    // let the monitor thread go.
    if (monitored) zmq_socket_monitor(socket, nullptr, 0);
    zmq_close(socket);
    monitorThread_.interrupt();
    std::cout << e.what() << std::endl;
  }
}

void ZmqListener::releaseMemoryAfterDrops() {
  // The socket has taken in the drops by now (the poll hands it ZeroMQ's commands),
  // so what the dropped connections held is free; the system gets it back at most
  // once a second.
  const unsigned drops = disconnects();
  const auto now = std::chrono::steady_clock::now();
  if (drops == dropsReleased_ || now - lastRelease_ < std::chrono::seconds(1)) return;
  dropsReleased_ = drops;
  lastRelease_ = now;
  platform::release_free_memory();
}

void ZmqListener::requestStop() {
  // The listener thread ends its monitor thread itself, once its socket is closed.
  listenerThread_.interrupt();
}

void ZmqListener::stop() {
  listenerThread_.interrupt();
  listenerThread_.join();
  monitorThread_.interrupt();
  monitorThread_.join();
  if (context_) {
    zmq_ctx_term(context_);
    context_ = nullptr;
  }
}
