#include "kbus/broker/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "kbus/broker/broker_config.h"
#include "kbus/broker/broker_frames.h"
#include "kbus/broker/broker_log.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/control_requests.h"
#include "kbus/broker/stream_workers.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/frame_detector.h"
#include "platform/debug_sink.h"

namespace kbusd {

namespace {

std::string threadText() {
  std::ostringstream out;
  out << std::this_thread::get_id();
  return out.str();
}

const void* addr(const void* p) { return p; }

// Buffers of finished writes, kept for the next batches. Only buffers of batch size
// are kept, and only a few: at most kKeep * kMaxBytes bytes stay allocated.
class WriteBufferPool {
 public:
  static WriteBufferPool& instance() {
    static WriteBufferPool* pool = new WriteBufferPool();  // used until the process ends
    return *pool;
  }
  std::string take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return std::string();
    std::string buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }
  void give(std::string&& buffer) {
    if (buffer.capacity() < kMinBytes || buffer.capacity() > kMaxBytes) return;
    buffer.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() < kKeep) free_.push_back(std::move(buffer));
  }

 private:
  static constexpr std::size_t kKeep = 32;
  static constexpr std::size_t kMinBytes = 4096;
  static constexpr std::size_t kMaxBytes = 256u << 10;
  std::mutex mutex_;
  std::vector<std::string> free_;
};

}  // namespace

std::string KBConnection::takeWriteBuffer() { return WriteBufferPool::instance().take(); }

KBConnection::KBConnection() : readBuffer_(new char[kFirstReadSize]) {}

KBConnection::~KBConnection() {
  if (channel_) channel_->close();
}

std::shared_ptr<KBConnection> KBConnection::self() {
  return std::static_pointer_cast<KBConnection>(shared_from_this());
}

std::string KBConnection::clientId() const {
  std::lock_guard<std::mutex> lock(idLock_);
  return clientId_;
}

void KBConnection::setClientId(const std::string& clientId) {
  std::lock_guard<std::mutex> lock(idLock_);
  clientId_ = clientId;
}

std::string KBConnection::who() const { return kfmt("(%1% : %2%)", socket_, clientId()); }

void KBConnection::open(std::shared_ptr<kbnet::Channel> channel) {
  channel_ = std::move(channel);
  socket_ = channel_->handle();
  std::string host, error;
  uint16_t port = 0;
  std::string peer;
  if (channel_->remote_address(host, port, &error)) {
    peer = host + ":" + std::to_string(port);
  } else {
    busLogF(kLogError, "获取客户端%1%地址信息失败,错误原因：%2%", addr(this), error);
  }
  busLogF(kLogInfo, "客户端（%1% : %2%）连接成功,连接句柄：%3%", addr(this), peer, socket_);

  busLogF(kLogInfo, "(%1% : )设置套接字选项TCP_NODELAY", socket_);
  if (!channel_->set_no_delay(true, &error)) {
    busLogF(kLogError, "(%1% : )设置套接字选项TCP_NODELAY失败,错误原因：%2%", socket_, error);
    closeSocket();  // a socket nobody reads from is of no use to the client
    return;
  }
  auto me = weak_from_this();
  if (readStream_.open(me, channel_) != 0) {
    busLogF(kLogError, "(%1% : )打开读失败，连接关闭，对象%2%被销毁，错误原因：%3%", socket_,
            addr(this), std::strerror(ENOTCONN));
    closeSocket();
    return;
  }
  busLogF(kLogInfo, "(%1% : )打开读成功", socket_);
  if (writeStream_.open(me, channel_) != 0) {
    busLogF(kLogError, "(%1% : )打开写失败，连接关闭，对象%2%被销毁，错误原因：%3%", socket_,
            addr(this), std::strerror(ENOTCONN));
    closeSocket();
    return;
  }
  busLogF(kLogInfo, "(%1% : )打开写成功", socket_);
  writeStream_.set_recycler([](std::string&& buffer) { WriteBufferPool::instance().give(std::move(buffer)); });
  postReadRequest();
}

// Posts one read of at most the room left in the input buffer; with a full buffer
// reading pauses until the input worker has taken frames out (back-pressure instead
// of dropped bytes). A frame is never longer than the buffer holds, so a full buffer
// always holds a complete frame. Main thread only.
int KBConnection::postReadRequest() {
  const int room = readRoom();
  return room > 0 ? startRead(room) : 0;
}

int KBConnection::readRoom() {
  if (closed_.load()) return 0;
  std::lock_guard<std::mutex> lock(readLock_);
  const int room = std::min(input_.freeSpace(), static_cast<int>(readSize_));
  readPaused_ = room <= 0;
  return readPaused_ ? 0 : room;
}

int KBConnection::startRead(int room) {
  if (platform::debug_output_enabled())
    busDebugEcho(kfmt("(%1% : %2% : %3%)投递读请求", threadText(), addr(this), clientId()));
  int rc = readStream_.read(readBuffer_.get(), static_cast<std::size_t>(room));
  if (rc != 0) {
    busLogF(kLogError, "(%1% : %2%)投递读请求失败,此连接将会被关闭，错误原因：%3%", socket_,
            clientId(), std::strerror(rc));
    if (KBBrokerSession* s = session_.load(); s && s->isOwnedBy(this)) s->setActive(false);
    closeSocket();
    return KBUS_ERR_POST_READ;
  }
  return 0;
}

void KBConnection::resumeReading() {
  {
    std::lock_guard<std::mutex> lock(readLock_);
    if (!readPaused_ || input_.freeSpace() <= 0) return;
    readPaused_ = false;
  }
  auto me = self();
  channel_->proactor().post([me] { me->postReadRequest(); });
}

void KBConnection::handle_read_stream(const kbnet::ReadResult& result) {
  try {
    if (platform::debug_output_enabled())
      busDebugEcho(kfmt("(%1% : %2% : %3%)接收到一条消息,消息长度:%4%", threadText(), addr(this),
                        clientId(), result.bytes_transferred));
    if (!result.success()) {
      onBroken(result);
      return;
    }
    const int n = static_cast<int>(result.bytes_transferred);
    // The read was no larger than the room left in the buffer.
    if (!input_.write(result.data, n)) {
      busLogF(kLogError, "(%1% : %2%)将消息'%3%'放入输入缓冲区失败,消息长度(%4% : %5%)", socket_,
              clientId(), std::string(result.data, n), input_.size(), n);
      closeSocket();
      return;
    }
    if (static_cast<std::size_t>(n) == readSize_ && readSize_ < kReadSize) {
      // A full read: the peer sends in bulk, so read more at a time from now on.
      readSize_ = std::min(readSize_ * 2, kReadSize);
      readBuffer_.reset(new char[readSize_]);
    }
    if (awaitingRegister_) {
      bool waiting = false;
      if (!onLogin(waiting)) {
        if (waiting) postReadRequest();
        return;
      }
    } else {
      KBBrokerSession* session = session_.load();
      if (kLogDebug <= busLogThreshold()) {
        std::string text(result.data, n);
        if (text.find("0904T000") == std::string::npos) {
          busLogF(kLogDebug, "(%1% : %2%)将消息'%3%'放入输入缓冲区成功,消息长度(%4% : %5%)",
                  socket_, clientId(), text, input_.size(), n);
        }
      }
      if (session && session->isOwnedBy(this)) {
        session->setActive(true);
        session->client()->setOnline(true);
      }
    }
    // The next read is sized (or paused) before the input worker may look at the pause
    // flag, and started after the worker was woken, so that the worker cuts frames
    // while this thread goes back to the socket. A little input while the worker is
    // idle is cut and dispatched here: the lone message goes out without a hand-off.
    const int room = readRoom();
    const int stored = input_.size();
    if (stored > 0 && !inputQueued_.exchange(true)) {
      if (stored > kInlineInput || !KBInputstreamHandler::instance()->drainIfIdle(self()))
        KBInputStreamNotifier::instance()->push(self());
    }
    if (room > 0 && !closed_.load()) startRead(room);
  } catch (const std::exception&) {
    busLogF(kLogError, "(%1% : %2%)调用handle_read_stream发生异常", socket_, clientId());
  }
}

void KBConnection::onBroken(const kbnet::ReadResult& result) {
  closeSocket();
  KBBrokerSession* session = session_.load();
  const std::string id = clientId();
  if (session && session->clearConnectionIf(this)) {
    session->setActive(false);
    session->client()->setOnline(false);
    busLogF(kLogWarn, "(%1% : %2%)连接断开~~~~~~~~", socket_, id);
    routeBusinessMsg(*session, createUserOnlineOfflineMsg(id, 1, "网络连接断开"));
  } else if (session) {
    // The client registered again on a newer connection, which owns the session now.
    busLogF(kLogInfo, "(%1% : %2%)旧连接已关闭，客户端已在新连接上注册", socket_, id);
  } else {
    busLogF(kLogWarn, "(%1% : %2%)连接断开~~~~~~~~", socket_, id);
  }
  (void)result;
}

bool KBConnection::onLogin(bool& waiting) {
  waiting = false;
  // The register frame must start the stream; it may arrive over several reads.
  const int stored = input_.size();
  char prefix[KBUS::kFramePrefixLen];
  const int n = std::min(stored, static_cast<int>(KBUS::kFramePrefixLen));
  input_.peek(prefix, n);
  const int magicLen = static_cast<int>(std::strlen(kMagic));
  bool broken = std::memcmp(prefix, kMagic, std::min(n, magicLen)) != 0;
  int length = 0;
  if (!broken && n == KBUS::kFramePrefixLen) {
    length = KBUS::parseMsgLen(prefix);
    broken = length < KBUS::kMinFrameLen || length > input_.capacity() - 1;
  }
  if (!broken && (n < KBUS::kFramePrefixLen || stored < length)) {
    waiting = true;
    return false;
  }
  awaitingRegister_ = false;
  std::string text;
  if (broken) {
    text.resize(stored);
    input_.read(text.data(), stored);
  } else {
    text.resize(length);
    input_.read(text.data(), length);
  }
  if (handleLogin(*this, text) != KBUS_OK) {
    closeLater();
    return false;
  }
  registerClient();
  KBBrokerSession* session = session_.load();
  routeBusinessMsg(*session, createUserOnlineOfflineMsg(clientId(), 0, "新的消息客户端成功连接"));
  // Frames queued while the client was away go out on this connection now.
  if (session->sendQueue().count() > 0) KBOutputStreamNotifier::instance()->schedule(session);
  return true;
}

void KBConnection::closeLater() {
  auto me = self();
  channel_->proactor().schedule(200, [me] { me->closeSocket(); });
}

void KBConnection::registerClient() {
  const std::string id = clientId();
  bool created = false;
  KBClient* client =
      KBClientManager::instance()->findOrAdd(id, GlobalCache::instance()->sendQueueLimit(), created);
  if (created) {
    busLogF(kLogInfo, "(%1% : %2% : %3%)生成一个客户%4%并放入客户管理器", socket_, addr(this), id, id);
  } else {
    busLogF(kLogInfo, "(%1% : %2% : %3%)客户%4%已存在", socket_, addr(this), id, id);
  }
  KBBrokerSession* session = client->session();
  std::shared_ptr<KBConnection> previous = session->connection();
  session_.store(session);
  session->setConnection(self());
  session->setActive(true);
  client->setOnline(true);
  if (previous && previous.get() != this) {
    // Take-over: the older connection of this id is closed; its break will find
    // that it no longer owns the session and leaves the client's state alone.
    busLogF(kLogInfo, "(%1% : %2%)客户%3%重新注册，关闭旧连接%4%", socket_, id, id,
            previous->socket());
    previous->closeSocket();
  }
}

void KBConnection::closeSocket() {
  if (closed_.exchange(true)) return;
  if (channel_) channel_->close();
}

void KBConnection::logSend(const KBUS::kbus_requestMsg& frame) const {
  if (busLogWanted(kLogDebug)) {
    busLogF(kLogDebug, "(%1% : %2% : %3%)发送消息：%4%", threadText(), addr(this), clientId(),
            frame.toLogString());
  }
}

int KBConnection::send(const KBUS::kbus_requestMsg& frame) {
  logSend(frame);
  return write(frame.toString());
}

int KBConnection::write(std::string text) {
  if (closed_.load()) return KBUS_ERR_NETWORK;
  const std::size_t size = text.size();
  if (backlog_.load() + size > kMaxBacklog) {
    busLogF(kLogError, "(%1% : %2%)发送缓冲区积压超过%3%字节，对方不接收数据，连接关闭", socket_,
            clientId(), kMaxBacklog);
    closeSocket();
    return KBUS_ERR_NETWORK;
  }
  backlog_.fetch_add(size);
  int rc = writeStream_.write(std::move(text));
  if (rc != 0) {
    backlog_.fetch_sub(size);
    closeSocket();
    busLogF(kLogError, "(%1% : %2%)发送失败，网络连接异常,错误原因：%3%", socket_, clientId(),
            std::strerror(rc));
    return rc == ENOTCONN ? KBUS_ERR_NETWORK : KBUS_ERR_SEND;
  }
  return KBUS_OK;
}

void KBConnection::handle_write_stream(const kbnet::WriteResult& result) {
  if (!result.success()) {
    backlog_.store(0);
    if (!closed_.load()) {
      busLogF(kLogError, "(%1% : %2%)发送失败，网络连接异常,错误原因：%3%", socket_, clientId(),
              result.error.message());
    }
    closeSocket();  // the pending read then reports the broken connection
    return;
  }
  std::size_t done = result.bytes_transferred;
  std::size_t before = backlog_.load();
  while (!backlog_.compare_exchange_weak(before, before > done ? before - done : 0)) {
  }
  KBBrokerSession* session = session_.load();
  if (!session || !session->isOwnedBy(this)) return;
  session->setActive(true);
  if (canTakeTopicFrames() && session->sendQueue().count() > 0) {
    KBOutputStreamNotifier::instance()->schedule(session);
  }
}

bool KBConnection::canTakeTopicFrames() const {
  return !closed_.load() && backlog_.load() < kTopicBacklog;
}

int KBConnection::detect(KBUS::kbus_requestMsg& frame) {
  // Frames are cut from pending_, refilled with everything the ring buffer holds in
  // one locked copy whenever it has no complete frame left.
  const int magicLen = static_cast<int>(std::strlen(kMagic));
  for (;;) {
    const std::size_t avail = pending_.size() - pendingPos_;
    const char* p = pending_.data() + pendingPos_;
    const int n = static_cast<int>(std::min<std::size_t>(avail, KBUS::kFramePrefixLen));
    if (n > 0 && std::memcmp(p, kMagic, std::min(n, magicLen)) != 0) {
      busLogF(kLogError, "(%1% : %2%)没有找到消息头，数据流无法同步，连接关闭，消息缓冲区中数据(%3% : %4%)",
              socket_, clientId(), avail + static_cast<std::size_t>(input_.size()), std::string(p, n));
      return kStreamBroken;
    }
    if (n == KBUS::kFramePrefixLen) {
      const int length = KBUS::parseMsgLen(p);
      if (length < KBUS::kMinFrameLen || length > input_.capacity() - 1) {
        busLogF(kLogError, "(%1% : %2%)消息长度不正确：%3%，连接关闭", socket_, clientId(),
                std::string(p, n));
        return kStreamBroken;
      }
      if (avail >= static_cast<std::size_t>(length)) {
        pendingPos_ += static_cast<std::size_t>(length);
        lastText_ = p;
        lastSize_ = static_cast<std::size_t>(length);
        if (KBUS::kbus_requestMsg::toMsg(p, static_cast<std::size_t>(length), frame) != KBUS_OK) {
          busLog(kLogError, kfmt("%1%消息格式不正确：%2%", who(), std::string(p, length)));
          return KBUS_ERR_MSG_FORMAT;
        }
        if (busLogWanted(kLogDebug) &&
            std::string_view(p, static_cast<std::size_t>(length)).find("0904T000") == std::string_view::npos)
          busLog(kLogDebug, kfmt("%1%消息格式正确：%2%", who(), frame.toLogString()));
        return KBUS_OK;
      }
    }
    // No complete frame in pending_: keep the unfinished rest and take in new bytes,
    // a bounded chunk at a time so that pending_ keeps one allocation.
    pending_.erase(0, pendingPos_);
    pendingPos_ = 0;
    if (pending_.empty() && pending_.capacity() > 4 * kPendingChunk) std::string().swap(pending_);
    if (input_.readInto(pending_, kPendingChunk) == 0) return KBUS_ERR_NO_DATA;
  }
}

}  // namespace kbusd
