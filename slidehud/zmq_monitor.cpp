#include "slidehud/zmq_monitor.h"

#include <zmq.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

void ZmqMonitor::run(void* context, const char* address) {
  void* pair = zmq_socket(context, ZMQ_PAIR);
  if (!pair) return;
  int linger = 0;
  zmq_setsockopt(pair, ZMQ_LINGER, &linger, sizeof linger);
  // This end stays connected and read until the stop request: ZeroMQ hands events
  // over with blocking sends, so an end that went away would stall the watched
  // socket. A failed read or a malformed event is skipped.
  if (zmq_connect(pair, address) == 0) {
    try {
      for (;;) {
        // Everything waiting is read, so a disconnect is never stuck behind a backlog
        // of reconnect attempts that pile up faster than one per round.
        try {
          while (readEvent(pair) == 0) {
          }
        } catch (const std::exception&) {
          // Skipped; the next round reads on.
        }
        monitorThread_.wait(200);
      }
    } catch (const ThreadInterrupted&) {
    }
  }
  zmq_close(pair);
}

int ZmqMonitor::readEvent(void* socket) {
  zmq_msg_t first;
  zmq_msg_init(&first);
  if (zmq_msg_recv(&first, socket, ZMQ_DONTWAIT) < 0) {
    zmq_msg_close(&first);
    if (zmq_errno() == EAGAIN) return 1;
    throw std::runtime_error("zmq monitor msg recv error");
  }
  if (!zmq_msg_more(&first)) {
    zmq_msg_close(&first);
    throw std::runtime_error("zmq monitor msg more error");
  }
  uint16_t event = 0;
  const bool whole = zmq_msg_size(&first) >= sizeof event;
  if (whole) std::memcpy(&event, zmq_msg_data(&first), sizeof event);  // host byte order, as libzmq writes it
  zmq_msg_close(&first);

  // The second frame names the endpoint; it is not used.
  zmq_msg_t second;
  zmq_msg_init(&second);
  if (zmq_msg_recv(&second, socket, ZMQ_DONTWAIT) < 0) {
    zmq_msg_close(&second);
    if (zmq_errno() == EAGAIN) return 1;
    throw std::runtime_error("zmq monitor msg recv error");
  }
  const bool more = zmq_msg_more(&second);
  zmq_msg_close(&second);
  if (more) throw std::runtime_error("zmq monitor msg more error");
  if (!whole) throw std::runtime_error("zmq monitor msg recv error");

  lastEvent_ = event;
  if (event == ZMQ_EVENT_DISCONNECTED) ++disconnects_;
  eventSignal(event);
  return 0;
}
