#include "kbus/net/channel.h"

namespace kbnet {

Channel::Channel(Proactor& proactor, tcp::socket socket)
    : proactor_(proactor), socket_(std::move(socket)) {
  handle_ = socket_.is_open() ? static_cast<int>(socket_.native_handle()) : -1;
  closed_ = !socket_.is_open();
}

Channel::~Channel() {
  close();
}

bool Channel::is_open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_;
}

void Channel::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  boost::system::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

bool Channel::set_no_delay(bool on, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    if (error) *error = "socket closed";
    return false;
  }
  boost::system::error_code ec;
  socket_.set_option(tcp::no_delay(on), ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

static bool describe(const tcp::endpoint& ep, std::string& address, uint16_t& port) {
  address = ep.address().to_string();
  port = ep.port();
  return true;
}

bool Channel::local_address(std::string& address, uint16_t& port, std::string* error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  boost::system::error_code ec;
  if (closed_) ec = asio::error::not_connected;
  tcp::endpoint ep;
  if (!ec) ep = socket_.local_endpoint(ec);
  if (ec) {
    if (error) *error = ec.message();
    return false;
  }
  return describe(ep, address, port);
}

bool Channel::remote_address(std::string& address, uint16_t& port, std::string* error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  boost::system::error_code ec;
  if (closed_) ec = asio::error::not_connected;
  tcp::endpoint ep;
  if (!ec) ep = socket_.remote_endpoint(ec);
  if (ec) {
    if (error) *error = ec.message();
    return false;
  }
  return describe(ep, address, port);
}

}  // namespace kbnet
