#include "kbus/net/service_handler.h"


#include <cerrno>
#include <vector>

namespace kbnet {

int ReadStream::open(std::weak_ptr<ServiceHandler> handler, std::shared_ptr<Channel> channel) {
  if (!channel || !channel->is_open()) return ENOTCONN;
  handler_ = std::move(handler);
  channel_ = std::move(channel);
  return 0;
}

int ReadStream::read(char* buffer, std::size_t size) {
  if (!channel_) return EINVAL;
  if (busy_->exchange(true)) return EBUSY;
  auto handler = handler_.lock();
  if (!handler) {
    busy_->store(false);
    return EINVAL;
  }
  auto busy = busy_;
  bool posted = channel_->with_socket([&](tcp::socket& socket) {
    socket.async_read_some(
        asio::buffer(buffer, size),
        [handler, busy, buffer](const boost::system::error_code& ec, std::size_t n) {
          busy->store(false);
          ReadResult result;
          result.error = ec;
          result.bytes_transferred = n;
          result.data = buffer;
          handler->handle_read_stream(result);
        });
  });
  if (!posted) {
    busy_->store(false);
    return ENOTCONN;
  }
  return 0;
}

struct WriteStream::State {
  std::weak_ptr<ServiceHandler> handler;
  std::shared_ptr<Channel> channel;
  mutable std::mutex mutex;
  std::deque<std::string> queue;  // front() is being written while `writing`
  std::size_t offset = 0;         // bytes of front() already written
  bool writing = false;
  bool failed = false;
  std::function<void(std::string&&)> recycler;
};

int WriteStream::open(std::weak_ptr<ServiceHandler> handler, std::shared_ptr<Channel> channel) {
  if (!channel || !channel->is_open()) return ENOTCONN;
  // Writes are first tried at once: a full socket must refuse them, not block.
  boost::system::error_code ec;
  channel->with_socket([&](tcp::socket& socket) { socket.non_blocking(true, ec); });
  if (ec) return ENOTCONN;
  state_ = std::make_shared<State>();
  state_->handler = std::move(handler);
  state_->channel = std::move(channel);
  return 0;
}

int WriteStream::write(std::string data) {
  if (!state_) return EINVAL;
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->failed || !state->channel->is_open()) return ENOTCONN;
    state->queue.push_back(std::move(data));
    if (state->writing) return 0;
    state->writing = true;
  }
  start_next(state);
  return 0;
}

void WriteStream::set_recycler(std::function<void(std::string&&)> recycler) {
  if (state_) state_->recycler = std::move(recycler);
}

std::size_t WriteStream::pending() const {
  if (!state_) return 0;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->queue.size();
}

// Accounts for `n` bytes written (or the error `ec`) at the front of the queue:
// buffers written completely are reported to the handler, in order and each with
// its size, and handed to the recycler. True when more is queued and `writing`
// stays set for the caller to go on.
bool WriteStream::finish(const std::shared_ptr<State>& state, const boost::system::error_code& ec,
                         std::size_t n) {
  std::vector<std::size_t> completed;  // sizes of the buffers written completely
  std::vector<std::string> done;       // those buffers, for the recycler
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (ec) {
      state->failed = true;
      state->queue.clear();
      state->offset = 0;
      state->writing = false;
    } else {
      // An empty buffer at the front counts as written with no byte.
      while (!state->queue.empty()) {
        const std::size_t left = state->queue.front().size() - state->offset;
        if (n < left) {
          state->offset += n;
          break;
        }
        n -= left;
        completed.push_back(state->queue.front().size());
        if (state->recycler) done.push_back(std::move(state->queue.front()));
        state->queue.pop_front();
        state->offset = 0;
      }
      more = !state->queue.empty();
      state->writing = more;
    }
  }
  if (auto handler = state->handler.lock()) {
    if (ec) {
      WriteResult result;
      result.error = ec;
      result.bytes_transferred = 0;
      handler->handle_write_stream(result);
    }
    for (std::size_t size : completed) {
      WriteResult result;
      result.bytes_transferred = size;
      handler->handle_write_stream(result);
    }
  }
  for (std::string& buffer : done) state->recycler(std::move(buffer));
  return more;
}

// Writes the queued buffers, the front one from `offset` on; called with `writing`
// set. One write takes up to kGatherBuffers queued buffers at once (fewer system
// calls when frames queue up faster than the socket takes them). The write is tried
// at once on the calling thread; what the socket does not take at once is written
// by the event loop when the socket can take more (then the handler hears of it on
// the loop thread). Each step runs under the channel's lock (so no socket call ever
// runs outside that lock); a short write continues with the rest. The handler hears
// of every buffer written completely, in order, with that buffer's size.
void WriteStream::start_next(const std::shared_ptr<State>& state) {
  constexpr std::size_t kGatherBuffers = 64;
  constexpr std::size_t kGatherBytes = 256u << 10;
  constexpr int kAttemptsAtOnce = 8;  // then the event loop takes over
  for (int attempt = 0;; ++attempt) {
    std::vector<asio::const_buffer> buffers;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      std::size_t bytes = 0;
      std::size_t skip = state->offset;
      // Deque elements stay put on push_back, and only this write's completion pops them.
      for (const std::string& queued : state->queue) {
        if (buffers.size() == kGatherBuffers || (bytes >= kGatherBytes && !buffers.empty())) break;
        buffers.emplace_back(queued.data() + skip, queued.size() - skip);
        bytes += queued.size() - skip;
        skip = 0;
      }
    }
    boost::system::error_code ec;
    std::size_t n = 0;
    bool wait = attempt >= kAttemptsAtOnce;
    bool posted = state->channel->with_socket([&](tcp::socket& socket) {
      if (!wait) {
        n = socket.write_some(buffers, ec);  // the socket is non-blocking
        wait = ec == asio::error::would_block || ec == asio::error::try_again;
        if (!wait) return;
      }
      socket.async_write_some(buffers, [state](const boost::system::error_code& e, std::size_t m) {
        if (WriteStream::finish(state, e, m)) WriteStream::start_next(state);
      });
    });
    if (!posted) {
      finish(state, asio::error::not_connected, 0);
      return;
    }
    if (wait) return;  // the event loop goes on
    if (!finish(state, ec, n)) return;
  }
}

}  // namespace kbnet
