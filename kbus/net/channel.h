#pragma once
// One connected TCP socket shared by a service handler's read and write streams.
//
// Every operation on the socket runs under the channel's lock, so the socket may be
// used from any thread. close() closes it exactly once; afterwards the channel never
// touches a descriptor again (a later write fails with ENOTCONN), so a descriptor
// number the system has handed to a newer socket is never closed through an old one.
#include "kbus/net/proactor.h"

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kbnet {

using tcp = asio::ip::tcp;

class Channel : public std::enable_shared_from_this<Channel> {
 public:
  Channel(Proactor& proactor, tcp::socket socket);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  Proactor& proactor() { return proactor_; }

  // The descriptor number the socket had when the channel was made; for log lines
  // only (it stays the same after close()).
  int handle() const { return handle_; }
  bool is_open() const;
  // Shuts the socket down in both directions and closes it; only the first call
  // does anything. Pending reads and writes complete with operation_aborted.
  void close();

  // TCP_NODELAY. False with `error` set on failure.
  bool set_no_delay(bool on, std::string* error = nullptr);
  // Dotted address and port of either end. False with `error` set on failure.
  bool local_address(std::string& address, uint16_t& port, std::string* error = nullptr) const;
  bool remote_address(std::string& address, uint16_t& port, std::string* error = nullptr) const;

  // Used by the streams: runs `fn(socket)` under the lock when the socket is open;
  // false when the channel is closed.
  template <typename Fn>
  bool with_socket(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    fn(socket_);
    return true;
  }

 private:
  Proactor& proactor_;
  mutable std::mutex mutex_;
  tcp::socket socket_;
  int handle_ = -1;
  bool closed_ = false;
};

}  // namespace kbnet
