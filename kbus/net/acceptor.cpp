#include "kbus/net/acceptor.h"

#include <cerrno>

namespace kbnet {

struct AsynchAcceptor::State {
  std::recursive_mutex mutex;
  AsynchAcceptor* owner = nullptr;
  std::unique_ptr<tcp::acceptor> acceptor;
  uint16_t port = 0;
};

AsynchAcceptor::AsynchAcceptor(Proactor& proactor)
    : proactor_(proactor), state_(std::make_shared<State>()) {
  state_->owner = this;
}

AsynchAcceptor::~AsynchAcceptor() {
  close();
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  state_->owner = nullptr;
}

int AsynchAcceptor::open(const std::string& address, uint16_t port, bool reuse_addr, int backlog,
                         std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  if (state_->acceptor) {
    if (error) *error = "acceptor already open";
    return EISCONN;
  }
  boost::system::error_code ec;
  asio::ip::address ip = asio::ip::make_address(address, ec);
  if (ec) {
    if (error) *error = ec.message();
    return EINVAL;
  }
  tcp::endpoint endpoint(ip, port);
  auto acceptor = std::make_unique<tcp::acceptor>(proactor_.context());
  acceptor->open(endpoint.protocol(), ec);
  if (!ec && reuse_addr) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(backlog, ec);
  tcp::endpoint bound;
  if (!ec) bound = acceptor->local_endpoint(ec);
  if (ec) {
    if (error) *error = ec.message();
    return ec.value() ? ec.value() : EIO;
  }
  state_->acceptor = std::move(acceptor);
  state_->port = bound.port();
  post_accept();
  return 0;
}

uint16_t AsynchAcceptor::local_port() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->acceptor ? state_->port : 0;
}

void AsynchAcceptor::close() {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  if (!state_->acceptor) return;
  boost::system::error_code ignored;
  state_->acceptor->close(ignored);
  // The acceptor object stays until the aborted accept has completed.
  state_->port = 0;
}

// Called with the state's lock held or from the constructor path.
void AsynchAcceptor::post_accept() {
  std::shared_ptr<State> state = state_;
  if (!state->acceptor || !state->acceptor->is_open()) return;
  state->acceptor->async_accept([state](const boost::system::error_code& ec, tcp::socket socket) {
    std::lock_guard<std::recursive_mutex> lock(state->mutex);
    if (!state->owner || !state->acceptor) return;
    AcceptResult result;
    result.error = ec;
    if (!ec) result.channel = std::make_shared<Channel>(state->owner->proactor(), std::move(socket));
    if (ec == asio::error::operation_aborted && !state->acceptor->is_open()) {
      state->acceptor.reset();  // closed: no more accepts
      return;
    }
    state->owner->handle_accept(result);
    if (state->owner && state->acceptor) state->owner->post_accept();
  });
}

void AsynchAcceptor::handle_accept(const AcceptResult& result) {
  if (!result.success()) return;
  std::shared_ptr<ServiceHandler> handler = make_handler();
  if (handler) handler->open(result.channel);
}

}  // namespace kbnet
