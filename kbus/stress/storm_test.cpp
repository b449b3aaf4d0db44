// The bus under faults and storms, end to end on 127.0.0.1: a broker process and
// real client-library hosts (kbus_stress_host), plus raw sockets for the attackers.
//   KBUS_STRESS_CLIENTS  hosts in the restart test (default 100)
//   KBUS_STORM_SECONDS   length of the random-bytes storm (default 3; 60 for the full run)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "testsupport/broker_process.h"
#include "testsupport/raw_client.h"
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/stress/host_process.h"

namespace kbus_stress {
namespace {

using namespace kbusd_test;
using Clock = std::chrono::steady_clock;
using KBUS::kbus_requestMsg;

// Under a sanitizer the broker keeps freed memory in quarantine: its RSS says nothing
// about what it holds, so the memory ceiling is checked in ordinary builds only.
// Its code also runs several times slower there, so lag bounds are widened.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryCeilingApplies = false;
constexpr long kLagBoundMs = 10000;
#else
constexpr bool kMemoryCeilingApplies = true;
constexpr long kLagBoundMs = 2000;
#endif

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// True once the port takes connections (the broker has finished starting).
bool accepting(int port, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    kbusd_test::RawClient probe;
    if (probe.connect(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class KbusStress : public ::testing::Test {
 protected:
  void SetUp() override {
    options.fixedPort = true;
    options.port = freePort();
    options.logPrint = 2;
    ASSERT_TRUE(broker.start(options)) << broker.logText();
    ASSERT_TRUE(accepting(options.port, 10000));
  }
  void TearDown() override {
    if (broker.running()) {
      EXPECT_EQ(broker.stop(), 0);
    }
  }
  int port() const { return options.port; }  // fixed, so that a restart keeps it
  std::unique_ptr<HostProcess> host(const std::string& id, int count = 0, int intervalMs = 0) {
    return std::make_unique<HostProcess>(home.path(), id, count, intervalMs);
  }

  TempHome home;
  BrokerOptions options;
  BrokerProcess broker{home.path() + "/bin"};
};

// Every host is back, logged in and subscribed again within 10 s of the broker's
// return (the client's retry delay is capped at 5 s); while the broker is away the
// hosts retry with a back-off, so their CPU use stays small.
TEST_F(KbusStress, BrokerRestartUnderManyClients) {
  const int n = envInt("KBUS_STRESS_CLIENTS", 100);
  std::vector<std::unique_ptr<HostProcess>> hosts;
  for (int i = 0; i < n; ++i) hosts.push_back(host("host-" + std::to_string(i)));
  for (auto& h : hosts) ASSERT_TRUE(h->waitFor("ready", 1, 60000)) << h->clientId();

  ASSERT_EQ(broker.stop(), 0);
  std::vector<long> before;
  for (auto& h : hosts) before.push_back(h->cpuMs());
  const int awayMs = 3000;
  std::this_thread::sleep_for(std::chrono::milliseconds(awayMs));
  long total = 0, worst = 0;
  for (size_t i = 0; i < hosts.size(); ++i) {
    const long used = hosts[i]->cpuMs() - before[i];
    total += used;
    worst = std::max(worst, used);
  }
  EXPECT_LT(worst, awayMs / 10) << "a host spun while the broker was away";
  EXPECT_LT(total, n * awayMs / 100);

  ASSERT_TRUE(broker.start(options)) << broker.logText();
  ASSERT_TRUE(accepting(options.port, 10000));
  const auto back = Clock::now();
  for (auto& h : hosts) ASSERT_TRUE(h->waitFor("ready", 2, 20000)) << h->clientId();
  const long ms = msSince(back);
  EXPECT_LT(ms, 10000);
  RecordProperty("all_back_ms", static_cast<int>(ms));
  RecordProperty("cpu_ms_while_away", static_cast<int>(total));
  std::printf("%d hosts back after %ld ms; CPU while away: %ld ms in total, %ld ms at most\n", n, ms,
              total, worst);
}

// Random bytes from 20 raw sockets (half of them logged in first) while 10 hosts
// exchange frames: the broker stays up and the hosts lose nothing.
TEST_F(KbusStress, RandomBytesStormLosesNothing) {
  const int seconds = envInt("KBUS_STORM_SECONDS", 3);
  const int intervalMs = 20;
  const int perHost = seconds * 1000 / intervalMs;
  std::vector<std::unique_ptr<HostProcess>> hosts;
  for (int i = 0; i < 10; ++i) hosts.push_back(host("peer-" + std::to_string(i), perHost, intervalMs));

  std::atomic<bool> stop{false};
  std::atomic<long> noiseBytes{0};
  std::vector<std::thread> noise;
  for (int t = 0; t < 20; ++t) {
    noise.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
      while (!stop) {
        RawClient c;
        if (t % 2 == 0 ? !c.login(port(), "noise-" + std::to_string(t)) : !c.connect(port())) continue;
        for (int k = 0; k < 200 && !stop; ++k) {
          std::string bytes(1 + rng() % 2048, '\0');
          for (auto& b : bytes) b = static_cast<char>(rng());
          if (rng() % 4 == 0) bytes.insert(rng() % bytes.size(), "{kbus!");  // reach the length checks
          if (!c.sendText(bytes)) break;  // closed by the broker: connect again
          noiseBytes += static_cast<long>(bytes.size());
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
  }
  for (auto& h : hosts) ASSERT_TRUE(h->waitFor("ready", 1, 30000)) << h->clientId();
  for (auto& h : hosts) h->go();
  for (auto& h : hosts) EXPECT_TRUE(h->waitFor("sent", 1, seconds * 1000 + 30000)) << h->clientId();
  stop = true;
  for (auto& t : noise) t.join();
  ASSERT_TRUE(broker.running()) << broker.logText();

  // Every host gets every frame of the nine others, once.
  for (auto& receiver : hosts) {
    std::set<std::string> expected;
    for (auto& sender : hosts)
      if (sender != receiver)
        for (int i = 0; i < perHost; ++i) expected.insert(sender->clientId() + ":" + std::to_string(i));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && receiver->linesWithPrefix("got ").size() < expected.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto got = receiver->linesWithPrefix("got ");
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected) << receiver->clientId();
    EXPECT_EQ(got.size(), expected.size()) << receiver->clientId();
  }
  std::printf("storm: %d s, %ld random bytes, %d frames per host\n", seconds, noiseBytes.load(), perHost);
}

// A subscriber that stops reading: the broker's memory stays under 64 MiB more than
// before the flood (its queue holds at most 10,000 frames), and a reading subscriber
// of the same topic gets every frame without falling behind.
TEST_F(KbusStress, StalledSubscriberKeepsMemoryBounded) {
  RawClient stalled, reader, pub;
  ASSERT_TRUE(stalled.login(port(), "stalled"));
  int small = 4096;
  ::setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_TRUE(stalled.subscribe("flood", false));
  ASSERT_TRUE(reader.login(port(), "reader"));
  ASSERT_TRUE(reader.subscribe("flood", false));
  ASSERT_TRUE(pub.login(port(), "pub"));
  const long rssBefore = rssKiB(broker.pid());

  const int frames = 30000;
  const std::string pad(1000, 'p');
  std::atomic<int> received{0};
  std::atomic<long> worstLagMs{0};
  std::thread readThread([&] {
    kbus_requestMsg frame;
    while (received < frames && reader.readFrameOfType(frame, 100, "flood", 10000)) {
      const long sent = std::atol(frame.getMsgBody().c_str());
      const long now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
      worstLagMs = std::max<long>(worstLagMs, now - sent);
      ++received;
    }
  });
  long peak = rssBefore;
  for (int i = 0; i < frames; ++i) {
    const long now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    ASSERT_TRUE(pub.publish("flood", std::to_string(now) + " " + pad));
    if (i % 1000 == 0) peak = std::max(peak, rssKiB(broker.pid()));
    // The reader itself stays within its queue's 10,000 frames even on a loaded
    // machine: only the stalled subscriber is slow here.
    while (i - received > 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  readThread.join();
  peak = std::max(peak, rssKiB(broker.pid()));
  EXPECT_EQ(received.load(), frames);
  if (kMemoryCeilingApplies) {
    EXPECT_LT(peak - rssBefore, 64 * 1024) << "broker grew by " << (peak - rssBefore) << " KiB";
  }
  EXPECT_LT(worstLagMs.load(), kLagBoundMs);
  std::printf("stalled subscriber: broker grew by %ld KiB; reader's worst lag %ld ms\n", peak - rssBefore,
              worstLagMs.load());
}

// A client killed in the middle of a frame: its offline notice goes out and the
// others keep exchanging frames.
TEST_F(KbusStress, ClientKilledMidFrame) {
  RawClient observer, a, b;
  ASSERT_TRUE(observer.login(port(), "observer"));
  ASSERT_TRUE(observer.subscribe("HeartbeatTopic", false));
  ASSERT_TRUE(a.login(port(), "a"));
  ASSERT_TRUE(b.login(port(), "b"));
  ASSERT_TRUE(b.subscribe("work", false));

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const int brokerPort = port();
  pid_t victim = ::fork();
  if (victim == 0) {
    RawClient c;
    if (!c.login(brokerPort, "victim")) ::_exit(1);
    const std::string frame = makeFrame(100, "work", std::string(500, 'v')).toString();
    c.sendText(frame.substr(0, frame.size() / 2));
    ::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char x;
  ASSERT_EQ(::read(ready[0], &x, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(victim, SIGKILL);
  ::waitpid(victim, nullptr, 0);

  bool offline = false;
  kbus_requestMsg frame;
  for (int i = 0; i < 10 && !offline && observer.readFrameOfType(frame, 1006, "HeartbeatTopic"); ++i) {
    KBUS::__HeartbeatMsg__ notice;
    ASSERT_TRUE(notice.ParseFromString(frame.getMsgBody()));
    offline = notice.clientid() == "victim" && notice.result() == "1";
  }
  EXPECT_TRUE(offline);

  ASSERT_TRUE(a.publish("work", "after the kill"));
  ASSERT_TRUE(b.readFrameOfType(frame, 100, "work"));
  EXPECT_EQ(frame.getMsgBody(), "after the kill");
  EXPECT_TRUE(b.quietFor(200));  // no half frame of the victim ever arrives
}

}  // namespace
}  // namespace kbus_stress
