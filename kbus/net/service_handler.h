#pragma once
// A service handler owns one connection: the connector or acceptor calls open() with
// the connected channel, and the handler's read and write streams report their
// completions to handle_read_stream() and handle_write_stream() on the loop thread.
//
// Handlers are held by shared_ptr: every pending operation keeps its handler alive,
// so a handler that nothing else holds goes away after its last completion.
#include "kbus/net/channel.h"

#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kbnet {

// Outcome of one read: success with bytes_transferred > 0, or an error (end of
// stream is boost::asio::error::eof; a closed channel gives operation_aborted).
struct ReadResult {
  boost::system::error_code error;
  std::size_t bytes_transferred = 0;
  const char* data = nullptr;  // the reader's buffer; bytes_transferred bytes are valid
  bool success() const { return !error && bytes_transferred > 0; }
};

// Outcome of one queued write: the whole buffer was written (bytes_transferred ==
// its size), or an error.
struct WriteResult {
  boost::system::error_code error;
  std::size_t bytes_transferred = 0;
  bool success() const { return !error; }
};

class ServiceHandler : public std::enable_shared_from_this<ServiceHandler> {
 public:
  virtual ~ServiceHandler() = default;
  virtual void open(std::shared_ptr<Channel> channel) = 0;
  virtual void handle_read_stream(const ReadResult& /*result*/) {}
  virtual void handle_write_stream(const WriteResult& /*result*/) {}
};

// Posts reads on a channel. One read at a time: read() while a read is outstanding
// is refused.
class ReadStream {
 public:
  // 0, or ENOTCONN when the channel is missing or closed.
  int open(std::weak_ptr<ServiceHandler> handler, std::shared_ptr<Channel> channel);
  // Reads up to `size` bytes into `buffer`, which must stay valid until
  // handle_read_stream() is called. 0 when posted; ENOTCONN when the channel is
  // closed, EBUSY when a read is outstanding, EINVAL when not opened.
  int read(char* buffer, std::size_t size);

 private:
  std::weak_ptr<ServiceHandler> handler_;
  std::shared_ptr<Channel> channel_;
  std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

// Queues writes on a channel. Buffers go out one at a time, each completely (a short
// write continues with the rest), in the order they were queued, so frames written
// from several threads never interleave. handle_write_stream() is called once per
// buffer: on the writing thread when the socket took the buffer at once, otherwise
// on the event loop's thread. After a failed write the stream refuses further writes.
class WriteStream {
 public:
  int open(std::weak_ptr<ServiceHandler> handler, std::shared_ptr<Channel> channel);
  // Queues a copy of `data`. 0 when queued; ENOTCONN when the channel is closed or
  // an earlier write failed, EINVAL when not opened.
  int write(std::string data);
  // Hands every completely written buffer to `recycler` instead of freeing it, so
  // that its memory can be reused for a later write. Set before the first write.
  void set_recycler(std::function<void(std::string&&)> recycler);
  // Buffers queued and not yet completely written.
  std::size_t pending() const;

 private:
  struct State;
  static void start_next(const std::shared_ptr<State>& state);
  static bool finish(const std::shared_ptr<State>& state, const boost::system::error_code& ec, std::size_t n);
  std::shared_ptr<State> state_;
};

}  // namespace kbnet
