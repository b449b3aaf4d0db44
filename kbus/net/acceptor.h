#pragma once
// Asynchronous acceptor: open() binds and listens and keeps one accept posted; each
// accepted connection arrives in handle_accept() on the loop thread, after which the
// next accept is posted. The default handle_accept() makes a handler with
// make_handler() and opens it with the channel.
#include "kbus/net/service_handler.h"

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kbnet {

struct AcceptResult {
  boost::system::error_code error;
  std::shared_ptr<Channel> channel;  // set on success
  bool success() const { return !error && channel != nullptr; }
};

class AsynchAcceptor {
 public:
  explicit AsynchAcceptor(Proactor& proactor = Proactor::instance());
  virtual ~AsynchAcceptor();
  AsynchAcceptor(const AsynchAcceptor&) = delete;
  AsynchAcceptor& operator=(const AsynchAcceptor&) = delete;

  // Listens on address ("0.0.0.0", "127.0.0.1", ...) and port (0 = any free port).
  // 0 when listening and the first accept is posted; otherwise an errno value
  // (EADDRINUSE, EINVAL, ...) and `error` gets a text.
  int open(const std::string& address, uint16_t port, bool reuse_addr = true,
           int backlog = SOMAXCONN, std::string* error = nullptr);
  // The port actually bound (useful with port 0); 0 when not open.
  uint16_t local_port() const;
  // Stops listening; the pending accept completes with operation_aborted and no
  // further accept is posted.
  void close();

  Proactor& proactor() { return proactor_; }

 protected:
  virtual void handle_accept(const AcceptResult& result);
  virtual std::shared_ptr<ServiceHandler> make_handler() = 0;

 private:
  struct State;
  void post_accept();
  Proactor& proactor_;
  std::shared_ptr<State> state_;
};

}  // namespace kbnet
