#include "fake_broker.h"

#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/frame_detector.h"
#include "kbus/client/msg_generator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kbustest {

namespace {
// A loopback TCP socket bound to `port` (0: a free one) with SO_REUSEPORT, so that a
// second such socket can hold the port while the first closes.
int boundSocket(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

FakeBroker::FakeBroker() {
  listenFd_ = boundSocket(0);
  if (listenFd_ < 0 || ::listen(listenFd_, 16) != 0) throw std::runtime_error("fake broker cannot listen");
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe(wakePipe_) != 0) throw std::runtime_error("pipe");
  handler_ = [](FakeBroker& b, int conn, const KBUS::kbus_requestMsg& f) { b.answerDefault(conn, f); };
  thread_ = std::thread([this] { loop(); });
}

FakeBroker::~FakeBroker() {
  stop_.store(true);
  (void)!::write(wakePipe_[1], "x", 1);
  thread_.join();
  for (auto& c : conns_) ::close(c.second.fd);
  if (listenFd_ >= 0) ::close(listenFd_);
  if (reservedFd_ >= 0) ::close(reservedFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

void FakeBroker::setHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

KBUS::kbus_requestMsg FakeBroker::answer(const KBUS::kbus_requestMsg& request, int headType, int result,
                                         const std::string& topic) {
  return KBUS::msgGenerator::createCommonMsgAck(topic, request.getMsgId(), headType, "KBSRV", "client", result, "desc");
}

void FakeBroker::answerDefault(int conn, const KBUS::kbus_requestMsg& f) {
  switch (f.getMsgType()) {
    case 1:
      sendFrame(conn, answer(f, 1001, 0, "T000"));
      break;
    case 2:
      sendFrame(conn, answer(f, 1002, 0, "T000"));
      break;
    case 3:
    case 4: {
      KBUS::__SubscribeMsg__ m;
      m.ParseFromString(f.getMsgBody());
      sendFrame(conn, answer(f, 1000 + f.getMsgType(), 0, m.topic()));
      break;
    }
    case 5: {
      KBUS::__RequestOnlineUsersAckMsg__ list;
      list.set_allocated_msghead(KBUS::msgGenerator::createMsgHead(1005, "KBSRV", "client"));
      list.add_clientid("client-1");
      list.add_clientid("other");
      sendFrame(conn, KBUS::kbus_requestMsg(f.getMsgId(), 1005, "T000", list.SerializeAsString(), 0, 0, "0201"));
      break;
    }
    default:
      break;
  }
}

void FakeBroker::sendRaw(int conn, const std::string& bytes) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = conns_.find(conn);
    if (it == conns_.end()) return;
    fd = it->second.fd;
  }
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    off += static_cast<std::size_t>(n);
  }
}

void FakeBroker::closeConnection(int conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(conn);
  if (it == conns_.end()) return;
  // The loop may be reading the socket: it sees the end and closes it.
  ::shutdown(it->second.fd, SHUT_RDWR);
  (void)!::write(wakePipe_[1], "x", 1);
}

void FakeBroker::stopListening() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The port stays bound, without a listener: connects are refused, and no other
  // test process running beside this one can take the port and answer them.
  if (reservedFd_ < 0) reservedFd_ = boundSocket(port_);
  // Shut down first: the loop thread may be polling the socket, and a close alone
  // would leave it listening until that poll returns.
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  (void)!::write(wakePipe_[1], "x", 1);
}

int FakeBroker::connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

std::vector<Received> FakeBroker::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::size_t FakeBroker::countType(int type) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto& r : received_) n += r.frame.getMsgType() == type;
  return n;
}

bool FakeBroker::waitFor(const std::function<bool()>& pred, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (pred()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (cond_.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= until) {
      lock.unlock();
      return pred();
    }
  }
}

void FakeBroker::loop() {
  std::vector<char> buf(1 << 16);
  while (!stop_.load()) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fds.push_back({wakePipe_[0], POLLIN, 0});
      ids.push_back(-1);
      if (listenFd_ >= 0) {
        fds.push_back({listenFd_, POLLIN, 0});
        ids.push_back(0);
      }
      for (auto& c : conns_) {
        fds.push_back({c.second.fd, POLLIN, 0});
        ids.push_back(c.first);
      }
    }
    if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      if (ids[i] == -1) {
        char x[16];
        (void)!::read(wakePipe_[0], x, sizeof x);
        continue;
      }
      if (ids[i] == 0) {
        int fd = ::accept(fds[i].fd, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(mutex_);
        int id = ++accepted_;
        conns_[id] = Conn{fd, std::make_unique<KBUS::KBInputStream>(4 << 20)};
        cond_.notify_all();
        continue;
      }
      const int id = ids[i];
      ssize_t n = ::recv(fds[i].fd, buf.data(), buf.size(), 0);
      std::vector<KBUS::kbus_requestMsg> frames;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = conns_.find(id);
        if (it == conns_.end()) continue;
        if (n <= 0) {
          ::close(it->second.fd);
          conns_.erase(it);
          cond_.notify_all();
          continue;
        }
        it->second.input->write(buf.data(), static_cast<int>(n));
        for (;;) {
          KBUS::kbus_requestMsg f;
          int r = KBUS::detectFrame(*it->second.input, f, "(fake)");
          if (r == 0) frames.push_back(f);
          else if (r != 13) break;
        }
      }
      Handler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
      }
      for (const auto& f : frames) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          received_.push_back({id, f});
          cond_.notify_all();
        }
        if (handler) handler(*this, id, f);
      }
    }
  }
}

}  // namespace kbustest
