// slidehud_push_message PORT BYTES: a local process that pushes one message of BYTES
// bytes (zeros) to the overlay's listening port on 127.0.0.1, as anything on the
// machine can, and waits until the connection drops or 20 s pass. It does not
// reconnect, so its own exit drops no further connection. Exit status 0 when the
// connection dropped, 1 when not, 2 on a usage or ZeroMQ error.
//
// The message is made with calloc: its pages are the kernel's zero pages until
// written, so a message of hundreds of megabytes costs this process next to nothing.
// It stays this process's to free, once ZeroMQ's threads have ended.
#include <zmq.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: slidehud_push_message PORT BYTES\n");
    return 2;
  }
  const std::string address = std::string("tcp://127.0.0.1:") + argv[1];
  const size_t bytes = std::strtoull(argv[2], nullptr, 10);
  void* context = zmq_ctx_new();
  void* push = zmq_socket(context, ZMQ_PUSH);
  int zero = 0;
  int never = -1;
  zmq_setsockopt(push, ZMQ_LINGER, &zero, sizeof zero);
  zmq_setsockopt(push, ZMQ_RECONNECT_IVL, &never, sizeof never);
  if (zmq_socket_monitor(push, "inproc://push-message", ZMQ_EVENT_DISCONNECTED) != 0) return 2;
  void* monitor = zmq_socket(context, ZMQ_PAIR);
  zmq_setsockopt(monitor, ZMQ_LINGER, &zero, sizeof zero);
  if (zmq_connect(monitor, "inproc://push-message") != 0 || zmq_connect(push, address.c_str()) != 0) return 2;

  void* data = std::calloc(bytes ? bytes : 1, 1);
  if (!data) return 2;
  zmq_msg_t message;
  zmq_msg_init_data(&message, data, bytes, nullptr, nullptr);
  if (zmq_msg_send(&message, push, 0) < 0) return 2;

  int timeout = 20000;
  zmq_setsockopt(monitor, ZMQ_RCVTIMEO, &timeout, sizeof timeout);
  zmq_msg_t event;
  zmq_msg_init(&event);
  const bool dropped = zmq_msg_recv(&event, monitor, 0) >= 0;
  zmq_msg_close(&event);
  std::printf("%s\n", dropped ? "dropped" : "not dropped");
  zmq_socket_monitor(push, nullptr, 0);
  zmq_close(monitor);
  zmq_close(push);
  zmq_ctx_term(context);
  std::free(data);
  return dropped ? 0 : 1;
}
