#pragma once
// The broker's listening socket. It listens on the loopback interface only: every
// client of the bus runs on the same machine.
#include <memory>
#include <string>

#include "kbus/net/acceptor.h"

namespace kbusd {

class KBAcceptor : public kbnet::AsynchAcceptor {
 public:
  static constexpr const char* kListenAddress = "127.0.0.1";

  static KBAcceptor* instance();

  // Listens on the configured fixed port, or on a port the system chooses, and
  // publishes the port. 0, or 1 when the socket cannot be opened.
  int open();
  int port() const { return port_; }

 protected:
  void handle_accept(const kbnet::AcceptResult& result) override;
  std::shared_ptr<kbnet::ServiceHandler> make_handler() override;

 private:
  int port_ = 0;
};

}  // namespace kbusd
