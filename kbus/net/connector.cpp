#include "kbus/net/connector.h"

#include <boost/asio/connect.hpp>

#include <cerrno>

namespace kbnet {

// Shared with the completions: they reach the connector only while it exists.
struct AsynchConnector::Pending {
  std::recursive_mutex mutex;
  AsynchConnector* owner = nullptr;
  std::vector<std::weak_ptr<tcp::socket>> sockets;  // connects in flight
};

AsynchConnector::AsynchConnector(Proactor& proactor)
    : proactor_(proactor), pending_(std::make_shared<Pending>()) {
  pending_->owner = this;
}

AsynchConnector::~AsynchConnector() {
  cancel();
  std::lock_guard<std::recursive_mutex> lock(pending_->mutex);
  pending_->owner = nullptr;
}

int AsynchConnector::open() {
  opened_ = true;
  return 0;
}

int AsynchConnector::connect(const std::string& address, uint16_t port, std::string* error) {
  if (!opened_) {
    if (error) *error = "connector not opened";
    return EBADF;
  }
  if (port == 0) {
    if (error) *error = "port 0";
    return EINVAL;
  }
  boost::system::error_code ec;
  asio::ip::address ip = asio::ip::make_address(address, ec);
  if (ec) {
    // A host name: resolve it now (the bus only ever connects on this machine).
    tcp::resolver resolver(proactor_.context());
    auto results = resolver.resolve(tcp::v4(), address, std::to_string(port), ec);
    if (ec || results.empty()) {
      if (error) *error = ec ? ec.message() : "host not found";
      return EINVAL;
    }
    ip = results.begin()->endpoint().address();
  }
  tcp::endpoint endpoint(ip, port);
  auto socket = std::make_shared<tcp::socket>(proactor_.context());
  socket->open(endpoint.protocol(), ec);
  if (!ec) socket->set_option(tcp::socket::reuse_address(true), ec);
  if (ec) {
    if (error) *error = ec.message();
    return ec.value() ? ec.value() : EIO;
  }
  std::shared_ptr<Pending> pending = pending_;
  {
    std::lock_guard<std::recursive_mutex> lock(pending->mutex);
    pending->sockets.push_back(socket);
    socket->async_connect(endpoint, [pending, socket, address, port](const boost::system::error_code& cec) {
      ConnectResult result;
      result.error = cec;
      result.address = address;
      result.port = port;
      std::lock_guard<std::recursive_mutex> lock(pending->mutex);
      auto& list = pending->sockets;
      for (auto it = list.begin(); it != list.end();) {
        auto s = it->lock();
        it = (!s || s == socket) ? list.erase(it) : it + 1;
      }
      if (!pending->owner) return;
      if (!cec) {
        result.channel = std::make_shared<Channel>(pending->owner->proactor(), std::move(*socket));
      } else {
        boost::system::error_code ignored;
        socket->close(ignored);
      }
      pending->owner->handle_connect(result);
    });
  }
  return 0;
}

void AsynchConnector::cancel() {
  std::lock_guard<std::recursive_mutex> lock(pending_->mutex);
  for (auto& weak : pending_->sockets) {
    if (auto s = weak.lock()) {
      boost::system::error_code ignored;
      s->cancel(ignored);
    }
  }
}

void AsynchConnector::handle_connect(const ConnectResult& result) {
  if (!result.success()) return;
  std::shared_ptr<ServiceHandler> handler = make_handler();
  if (handler) handler->open(result.channel);
}

}  // namespace kbnet
