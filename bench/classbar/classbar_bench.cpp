// The toolbar's bus glue and dispatch against a running kbusd, each figure beside a
// baseline measured in the same run:
//  1. connect to the first start-up request at a peer, against a bare library client's
//     connect to its first frame at the peer;
//  2. 10,000 messages queued offline, from connect until the peer has them all,
//     against the same messages published by an already connected bare client;
//  3. words per second through the broker into the dispatch (posted to the hub),
//     against a bare callback that only counts;
//  4. the session thread's time per word in the dispatch alone.
// Each process reads its bus configuration once, so every measurement runs in a
// child process of its own: classbar_bench <scenario> <role> ...
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "platform/qt/dpi_awareness.h"
#include "testsupport/broker_process.h"
#include "testsupport/hand_encoded.h"
#include "logging/log_stream.h"

using namespace kbusd_test;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::atomic<int> g_reads{0};

class CountingCallback : public KBUS::kbus_callback {
 public:
  void onConnect(std::string&) override { connected = true; }
  int onRead(const KBUS::kbus_requestMsg&) override {
    ++g_reads;
    return 0;
  }
  void onAppExit(int) override {}
  std::atomic<bool> connected{false};
};

// Lines of the dispatch end up nowhere; only the ends of onRead are counted.
void countingWriter(int, std::string text) {
  if (text.find("MsgCallback::onRead()----退出") != std::string::npos) ++g_reads;
}

bool waitFor(const std::atomic<bool>& flag, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!flag && Clock::now() < end) usleep(100);
  return flag;
}

bool waitCount(int n, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (g_reads < n && Clock::now() < end) usleep(200);
  return g_reads >= n;
}

// Reads application frames at the peer until `n` arrived; false on time-out.
bool peerReads(RawClient& peer, int n) {
  KBUS::kbus_requestMsg frame;
  for (int i = 0; i < n; ++i)
    if (!peer.readFrameOfType(frame, 100, "", 20000)) return false;
  return true;
}

const std::string kWord = MqClientManager::businessMsg(
    "toolbar", "{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":1}}");

// ---- child roles; each prints one number (milliseconds) ----

double runChild(const std::string& scenario, const std::string& role, const std::string& config,
                int port) {
  int argc = 1;
  char arg0[] = "classbar_bench";
  char* argv[] = {arg0, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  RawClient peer;
  if (!peerLogin(peer, port, "peer-" + std::to_string(getpid()))) return -1;
  const bool toolbar = role == "toolbar";
  if (scenario == "startup" || scenario == "flush") {
    if (!peerSubscribe(peer, "peer", kSharedTopic)) return -1;
    const int queued = scenario == "flush" ? 10000 : 0;
    if (toolbar) {
      for (int i = 0; i < queued; ++i)
        MqClientManager::instance().sendBusinessMsg("toolbar", "{\"n\":1}", kSharedTopic, 0);
      const auto start = Clock::now();
      MqClientManager::instance().connect(config);
      if (!peerReads(peer, queued + 2)) return -1;  // the queue, then the two home requests
      return ms(Clock::now() - start);
    }
    CountingCallback cb;
    KBUS::kbus_client client(config, &cb);
    client.init();
    const auto start = Clock::now();
    client.login();
    if (!waitFor(cb.connected, 10000)) return -1;
    for (int i = 0; i < std::max(queued, 1); ++i)
      client.publish(KBUS::kbus_requestMsg(100, kSharedTopic,
                                           MqClientManager::businessMsg("toolbar", "{\"n\":1}"), 0,
                                           0, "0201"));
    if (!peerReads(peer, std::max(queued, 1))) return -1;
    // Both figures run from the login: the bare client publishes once connected.
    return ms(Clock::now() - start);
  }
  // "words": the peer sends 20,000 words to a topic the receiver subscribed.
  const int words = 20000;
  if (toolbar) {
    LogSink::instance().setNarrowWriter(countingWriter);
    MqClientManager::instance().connect(config);
    if (!MqClientManager::instance().waitConnected(10000)) return -1;
  } else {
    static CountingCallback cb;
    static KBUS::kbus_client client(config, &cb);
    client.init();
    client.login();
    if (!waitFor(cb.connected, 10000)) return -1;
    client.subscribe("spotlight-bussiness0", false);
  }
  usleep(200000);  // the subscriptions are answered
  g_reads = 0;
  const auto start = Clock::now();
  for (int i = 0; i < words; ++i) peer.publish("spotlight-bussiness0", kWord);
  if (!waitCount(words, 60000)) return -1;
  const double elapsed = ms(Clock::now() - start);
  QCoreApplication::removePostedEvents(&WndController::instance());
  return words / (elapsed / 1000.0);  // words per second
}

double child(const char* self, const std::string& scenario, const std::string& role,
             const std::string& config, int port) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    execl(self, self, scenario.c_str(), role.c_str(), config.c_str(), std::to_string(port).c_str(),
          std::to_string(fds[1]).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[64] = {};
  const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return n > 0 ? std::atof(buffer) : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The session thread's share: the dispatch of one word, called directly.
double dispatchMicros() {
  int argc = 1;
  char arg0[] = "classbar_bench";
  char* argv[] = {arg0, nullptr};
  platform::make_dpi_aware();
  QCoreApplication app(argc, argv);
  LogSink::instance().setNarrowWriter(countingWriter);
  MsgCallback callback;
  const KBUS::kbus_requestMsg frame(100, "spotlight-bussiness0", kWord, 0, 0, "0201");
  const int n = 100000;
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    callback.onRead(frame);
    if (i % 1000 == 999) QCoreApplication::removePostedEvents(&WndController::instance());
  }
  return ms(Clock::now() - start) * 1000.0 / n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6) {  // a child
    const double v = runChild(argv[1], argv[2], argv[3], std::atoi(argv[4]));
    const std::string out = std::to_string(v);
    if (write(std::atoi(argv[5]), out.data(), out.size()) < 0) return 1;
    MqClientManager::instance().shutdown();
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  TempHome home;
  BrokerOptions options;
  options.logPrint = 2;
  options.limitsXml = "<limits><sendQueue>100000</sendQueue></limits>";
  BrokerProcess broker(home.path() + "/kbusd");
  if (!broker.start(options)) {
    std::fprintf(stderr, "kbusd did not start\n");
    return 1;
  }
  const std::string config = home.path() + "/toolbar.xml";
  std::ofstream(config) << clientConfigXml("toolbar");
  std::printf("median of %d rounds, toolbar and baseline alternating\n", rounds);
  struct Row {
    const char* scenario;
    const char* what;
    const char* unit;
  };
  for (const Row& row : {Row{"startup", "connect to first start-up request at a peer", "ms"},
                         Row{"flush", "10,000 queued messages flushed at connect", "ms"},
                         Row{"words", "words through broker and dispatch", "words/s"}}) {
    std::vector<double> toolbar, bare;
    for (int r = 0; r < rounds; ++r) {
      toolbar.push_back(child(argv[0], row.scenario, "toolbar", config, broker.port()));
      bare.push_back(child(argv[0], row.scenario, "bare", config, broker.port()));
    }
    const double t = median(toolbar), b = median(bare);
    std::printf("%-46s toolbar %10.1f %-8s bare client %10.1f %-8s ratio %.2f\n", row.what, t,
                row.unit, b, row.unit, b > 0 ? t / b : 0.0);
  }
  std::printf("%-46s %10.2f us per word\n", "dispatch alone (session thread)", dispatchMicros());
  broker.stop();
  return 0;
}
