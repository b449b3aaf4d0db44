// The whole broker in this process, listening on 127.0.0.1: each input is written to
// a fresh connection in several pieces (the first byte chooses where the input is
// cut), the write side is shut, and whatever the broker answers is read until it
// closes the connection or falls silent (at most 50 ms). A probe client must then still log
// in, after every input when the corpus is replayed and every 64 inputs while fuzzing: a
// broker that crashes, stalls or stops accepting ends the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "kbus/broker/acceptor.h"
#include "kbus/broker/broker_config.h"
#include "kbus/broker/client_registry.h"
#include "kbus/broker/reply_guard.h"
#include "kbus/broker/stream_workers.h"
#include "kbus/broker/topic_manager.h"
#include "kbus/client/bus_log.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/kbus_msg.h"
#include "kbus/client/msg_generator.h"
#include "kbus/fuzz/fuzz_target.h"
#include "kbus/net/proactor.h"

namespace {

constexpr const char* kUser = "tester";
constexpr const char* kPassword = "secret";

std::thread* loopThread = nullptr;

void stopBroker() {
  kbusd::KBAcceptor::instance()->close();
  kbusd::KBReplyMsgGuard::instance()->stop();
  kbusd::KBInputstreamHandler::instance()->stop();
  kbusd::KBOutputstreamHandler::instance()->stop();
  kbnet::Proactor::instance().end_event_loop();
  if (loopThread && loopThread->joinable()) loopThread->join();
}

int startBroker() {
  char folder[] = "/tmp/kbus-fuzz-XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  for (const char* var : {"HOME", "APPDATA", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
    ::setenv(var, folder, 1);
  ::setenv("FOLIO_REGISTRY_DIR", (std::string(folder) + "/registry").c_str(), 1);
  KBUS::setBusLogThreshold(0);

  // Small bounds keep the memory of offline clients' queues and retained lists low
  // over millions of inputs.
  const std::string config = std::string(folder) + "/config.xml";
  std::ofstream(config) << "<acceptor><port>0</port><use>0</use></acceptor>\n"
                           "<port><ini>kbusfuzz</ini></port>\n"
                           "<login><username>" << kUser << "</username><password>" << kPassword
                        << "</password></login>\n"
                           "<mutex><name>_kbusfuzz</name></mutex>\n"
                           "<registry><path1>HKEY_CURRENT_USER\\Software\\KbusFuzz\\kbus</path1>"
                           "<path2>HKEY_LOCAL_MACHINE\\Software\\KbusFuzz\\kbus</path2></registry>\n"
                           "<log><print>0</print><report>0</report></log>\n"
                           "<limits><sendQueue>16</sendQueue><retained>4</retained></limits>\n";
  kbusd::GlobalCache* cache = kbusd::GlobalCache::instance();
  if (cache->loadFrom(config) != KBUS::KBUS_OK) std::abort();
  KBUS::setBusLogThreshold(0);
  kbusd::KBTopicManager::instance()->setRetainedLimit(cache->retainedLimit());

  if (kbusd::KBAcceptor::instance()->open() != KBUS::KBUS_OK) std::abort();
  kbusd::KBReplyMsgGuard::instance()->start();
  kbusd::KBInputstreamHandler::instance()->start();
  kbusd::KBOutputstreamHandler::instance()->start();
  loopThread = new std::thread([] { kbnet::Proactor::instance().run_event_loop(); });
  // The broker's singletons are made before the exit handler is registered, so that
  // at exit the workers stop before any of them is destroyed.
  kbusd::KBClientManager::instance();
  kbusd::KBInputStreamNotifier::instance();
  kbusd::KBOutputStreamNotifier::instance();
  std::atexit(stopBroker);
  return kbusd::KBAcceptor::instance()->port();
}

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) std::abort();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // libFuzzer's timer signal may interrupt the connect; it then completes on its own.
    int error = errno;
    if (error == EINTR) {
      pollfd p{fd, POLLOUT, 0};
      socklen_t len = sizeof error;
      if (::poll(&p, 1, 2000) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = ETIMEDOUT;
    }
    if (error != 0) {
      std::fprintf(stderr, "connect to the broker: %s\n", std::strerror(error));
      std::abort();
    }
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Reads until the broker closes, `ms` pass, or `quietMs` pass without a byte once
// something arrived; true when the broker closed.
bool readUntilClosed(int fd, int ms, int quietMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool answered = false;
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int wait = answered ? std::min<int>(quietMs, static_cast<int>(left)) : static_cast<int>(left);
    if (::poll(&p, 1, wait) <= 0) {
      if (answered) return false;
      continue;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return true;
    answered = true;
  }
}

void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the broker closed the connection: the rest is not read
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// A real client must still be let in: its login answer arrives within two seconds.
void probe(int port) {
  int fd = connectTo(port);
  const std::string login = KBUS::msgGenerator::createLoginMsg("probe", kUser, kPassword).toString();
  writeAll(fd, login.data(), login.size());
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (answer.size() < static_cast<size_t>(KBUS::kMinFrameLen) && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (answer.compare(0, 6, KBUS::kMagic) != 0) {
    std::fprintf(stderr, "the broker no longer answers a login\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int port = startBroker();
  static unsigned inputs = 0;
  if (size < 1) return 0;
  kbusfuzz::Chooser choose(data[0]);
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;

  int fd = connectTo(port);
  const size_t pieces = choose.upTo(4);
  for (size_t i = 0; i < pieces && left > 0; ++i) {
    size_t n = i + 1 == pieces ? left : choose.next() % (left + 1);
    writeAll(fd, bytes, n);
    bytes += n;
    left -= n;
    if (i + 1 < pieces) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::shutdown(fd, SHUT_WR);
  // Most inputs end in a close by the broker within a few milliseconds; a refused
  // login closes only after the broker's delay, which is not waited for.
  readUntilClosed(fd, 50, 2);
  ::close(fd);
  if (kbusfuzz::replaying || ++inputs % 64 == 0) probe(port);
  return 0;
}
