#pragma once
// Asynchronous connector: connect() starts one TCP connect; its completion arrives in
// handle_connect() on the loop thread. The default handle_connect() makes a handler
// with make_handler() and opens it with the connected channel.
#include "kbus/net/service_handler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kbnet {

struct ConnectResult {
  boost::system::error_code error;
  std::shared_ptr<Channel> channel;  // set on success
  std::string address;               // what connect() was given
  uint16_t port = 0;
  bool success() const { return !error && channel != nullptr; }
};

class AsynchConnector {
 public:
  explicit AsynchConnector(Proactor& proactor = Proactor::instance());
  virtual ~AsynchConnector();
  AsynchConnector(const AsynchConnector&) = delete;
  AsynchConnector& operator=(const AsynchConnector&) = delete;

  // Makes the connector usable. 0.
  int open();
  // Starts an asynchronous connect to address (dotted or a host name) and port, with
  // address reuse on the local socket. 0 when started; otherwise an errno value
  // (EINVAL for port 0 or an unknown host, EBADF when not opened) and `error` gets a text.
  int connect(const std::string& address, uint16_t port, std::string* error = nullptr);
  // Abandons connects not yet completed; their completions report operation_aborted.
  void cancel();

  Proactor& proactor() { return proactor_; }

 protected:
  virtual void handle_connect(const ConnectResult& result);
  virtual std::shared_ptr<ServiceHandler> make_handler() = 0;

 private:
  struct Pending;
  Proactor& proactor_;
  std::shared_ptr<Pending> pending_;
  bool opened_ = false;
};

}  // namespace kbnet
