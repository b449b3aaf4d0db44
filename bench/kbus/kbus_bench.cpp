// Side-by-side benchmark of our bus against mosquitto, nats-server and redis-server on
// loopback. Each server is started here on a free port, pinned to the same CPUs, and
// driven by the same clients (wire_clients.h). Prints a Markdown table.
//
//   kbus_bench [--brokers kbus,mosquitto,nats,redis] [--quick] [--only 1|2|3|6] [--runs N]
// The client-process memory figure comes from kbus_bench_client, beside this program.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/kbus/brokers.h"
#include "bench/kbus/wire_clients.h"
#include "proto/kbusMsg.pb.h"

namespace kbench {
namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The two payloads: a BusinessMsg carrying a 200-byte JSON text (about 340 bytes in
// one of our frames), and 16 bytes. Both carry a sequence number and a send time.
struct Payload {
  bool realistic;
  const char* name() const { return realistic ? "BusinessMsg 200 B JSON" : "16 B"; }

  std::string make(uint64_t seq) const {
    const int64_t t = nowNs();
    if (!realistic) {
      std::string s(16, '\0');
      std::memcpy(&s[0], &seq, 8);
      std::memcpy(&s[8], &t, 8);
      return s;
    }
    char json[256];
    int n = std::snprintf(json, sizeof json, "{\"seq\":%010" PRIu64 ",\"t\":%020" PRId64
                          ",\"tool\":\"pen\",\"page\":3,\"points\":[[120,340,0.50],[121,342,0.52]],\"pad\":\"",
                          seq, t);
    std::string data(json, static_cast<size_t>(n));
    data.append(198 - data.size(), 'x');
    data += "\"}";
    KBUS::BusinessMsg m;
    KBUS::MsgHead* head = m.mutable_msghead();
    head->set_msgtype("100");
    head->set_sourceid("bench-pub");
    head->set_destid("");
    head->set_timestamp("1700000000000");
    head->set_checksum("---");
    m.set_type("pen");
    m.set_data(data);
    return m.SerializeAsString();
  }

  // Sequence number and send time; false when the payload is not one of ours.
  static bool read(const std::string& p, uint64_t& seq, int64_t& t) {
    if (p.size() == 16) {
      std::memcpy(&seq, p.data(), 8);
      std::memcpy(&t, p.data() + 8, 8);
      return true;
    }
    size_t at = p.find("{\"seq\":");
    if (at == std::string::npos) return false;
    seq = std::strtoull(p.c_str() + at + 7, nullptr, 10);
    t = std::strtoll(p.c_str() + at + 7 + 15, nullptr, 10);
    return true;
  }
};

std::vector<int> serverCpus = {0, 1};
std::vector<int> clientCpus = {2, 3, 4, 5};
bool quick = false;
int only = 0;  // --only N: just scenario N (1, 2, 3 or 6); 0 runs them all
int runs = 5;  // --runs N: scenarios 1 and 3 report the median of N rounds

bool wanted(int scenario) { return only == 0 || only == scenario; }

std::unique_ptr<WireClient> open(Kind kind, int port, const std::string& id) {
  auto c = makeClient(kind);
  if (!c->connectTo(port) || !c->hello(id)) return nullptr;
  return c;
}

struct Receiver {
  std::unique_ptr<WireClient> client;
  std::thread thread;
  std::atomic<uint64_t> received{0};
  uint64_t distinct = 0;
  int64_t lastNs = 0;
  std::vector<int64_t> latencies;

  void run(uint64_t expected, bool keepLatency) {
    thread = std::thread([this, expected, keepLatency] {
      pinTo(clientCpus);
      std::vector<bool> seen(expected, false);
      std::string payload;
      while (received < expected && client->nextMessage(payload, 3000)) {
        const int64_t now = nowNs();
        uint64_t seq = 0;
        int64_t t = 0;
        if (!Payload::read(payload, seq, t)) continue;
        ++received;
        lastNs = now;
        if (seq < expected && !seen[seq]) {
          seen[seq] = true;
          ++distinct;
        }
        if (keepLatency) latencies.push_back(now - t);
      }
    });
  }
};

// Scenarios 1 and 3: one publisher, `subscribers` receivers, unthrottled.
// Returns deliveries per second; `lost` gets the deliveries that never came.
double fanOut(Kind kind, int port, const Payload& payload, int subscribers, uint64_t messages,
              uint64_t& lost) {
  const std::string topic = "bench.fanout";
  std::vector<std::unique_ptr<Receiver>> receivers;
  for (int i = 0; i < subscribers; ++i) {
    auto r = std::make_unique<Receiver>();
    r->client = open(kind, port, "sub-" + std::to_string(i));
    if (!r->client || !r->client->subscribe(topic, false)) return -1;
    receivers.push_back(std::move(r));
  }
  auto pub = open(kind, port, "pub");
  if (!pub) return -1;
  pub->setWriteBuffer(16384);
  // The payloads are made before the clock starts: building a BusinessMsg costs the
  // publisher more than any broker's framing, and would be measured instead of the
  // brokers. Each protocol's framing is still done per message while timed.
  std::vector<std::string> payloads;
  payloads.reserve(messages);
  for (uint64_t i = 0; i < messages; ++i) payloads.push_back(payload.make(i));
  for (auto& r : receivers) r->run(messages, false);
  const int64_t start = nowNs();
  std::atomic<bool> publishing{true};
  std::thread drain([&] {  // answers the broker sends the publisher (Redis: counts)
    while (publishing) {
      pub->drainInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (uint64_t i = 0; i < messages; ++i) pub->publish(topic, payloads[i]);
  pub->flush();
  for (auto& r : receivers) r->thread.join();
  publishing = false;
  drain.join();
  uint64_t delivered = 0;
  int64_t last = start;
  lost = 0;
  for (auto& r : receivers) {
    delivered += r->received;
    lost += messages - r->distinct;
    last = std::max(last, r->lastNs);
  }
  return delivered / ((last - start) / 1e9);
}

// Scenario 2: publish-to-deliver latency at `rate` messages per second, all brokers
// at once. One publisher thread serves every broker in turn, each at its own offset
// within the period (the order rotates each second), so that a slow spell of the
// machine falls on all brokers alike instead of on whichever one runs at the time.
// The servers share their CPUs, but at this rate each is idle almost all the time.
std::vector<std::vector<int64_t>> latencyTogether(const std::vector<Kind>& kinds, const std::vector<int>& ports,
                                                  const Payload& payload, int rate, int seconds) {
  const std::string topic = "bench.latency";
  const size_t n = kinds.size();
  std::vector<std::unique_ptr<Receiver>> receivers;
  std::vector<std::unique_ptr<WireClient>> pubs;
  for (size_t i = 0; i < n; ++i) {
    receivers.push_back(std::make_unique<Receiver>());
    pubs.push_back(nullptr);
    if (ports[i] <= 0) continue;
    receivers[i]->client = open(kinds[i], ports[i], "lat-sub");
    if (receivers[i]->client && receivers[i]->client->subscribe(topic, false))
      pubs[i] = open(kinds[i], ports[i], "lat-pub");
  }
  const uint64_t messages = static_cast<uint64_t>(rate) * seconds;
  for (size_t i = 0; i < n; ++i)
    if (pubs[i]) receivers[i]->run(messages, true);
  const int64_t period = 1000000000ll / rate;
  const auto start = Clock::now();
  for (uint64_t m = 0; m < messages; ++m) {
    const size_t rotation = (m / static_cast<uint64_t>(rate)) % n;
    for (size_t slot = 0; slot < n; ++slot) {
      const size_t i = (slot + rotation) % n;
      if (!pubs[i]) continue;
      std::this_thread::sleep_until(start + std::chrono::nanoseconds(m * period + slot * period / n));
      pubs[i]->publish(topic, payload.make(m));
      pubs[i]->drainInput();
    }
  }
  std::vector<std::vector<int64_t>> result(n);
  for (size_t i = 0; i < n; ++i) {
    if (!pubs[i]) continue;
    receivers[i]->thread.join();
    result[i] = std::move(receivers[i]->latencies);
  }
  return result;
}

// Scenarios 4 and 5: `count` clients connect and complete their hello; seconds until
// all are ready, and the server's RSS growth per client in KiB.
double connectMany(Kind kind, BrokerServer& server, int count, double& kibPerClient) {
  const long before = server.rssKiB();
  std::vector<std::unique_ptr<WireClient>> clients;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    auto c = makeClient(kind);
    if (!c->connectTo(server.port()) || !c->sendHello("idle-" + std::to_string(i))) return -1;
    clients.push_back(std::move(c));
  }
  for (auto& c : clients)
    if (!c->awaitHello(10000)) return -1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kibPerClient = double(server.rssKiB() - before) / count;
  return seconds;
}

// Scenario 5b: RSS of a process holding one client of the broker's own library.
long clientRss(Kind kind, BrokerServer& server, const char* self) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    const std::string kindText = std::to_string(static_cast<int>(kind));
    const std::string portText = std::to_string(server.port());
    std::string program = self;
    program = program.substr(0, program.rfind('/') + 1) + "kbus_bench_client";
    ::execl(program.c_str(), program.c_str(), kindText.c_str(), portText.c_str(), server.folder().c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char buf[64] = {0};
  ssize_t n = ::read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  long kib = -1;
  if (n > 0) std::sscanf(buf, "rss %ld", &kib);
  return kib;
}

// Scenario 6: milliseconds from a late subscriber's connect to its receipt of the
// topic's retained message; -1 when the broker has no retained messages.
double lateSubscriber(Kind kind, int port, const Payload& payload) {
  if (kind == Kind::Nats || kind == Kind::Redis) return -1;
  const std::string topic = "bench.retained";
  auto first = open(kind, port, "ret-first");
  if (!first || !first->subscribe(topic, true)) return -2;
  auto pub = open(kind, port, "ret-pub");
  if (!pub || !pub->publish(topic, payload.make(0), true) || !pub->flush()) return -2;
  std::string got;
  if (!first->nextMessage(got, 3000)) return -2;  // it is stored now
  const auto start = Clock::now();
  auto late = open(kind, port, "ret-late");
  if (!late || !late->subscribe(topic, true) || !late->requestRetained(topic)) return -2;
  if (!late->nextMessage(got, 3000)) return -2;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string us(int64_t ns) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", ns / 1000.0);
  return b;
}

std::string pct(const std::vector<int64_t>& v, double p) {
  if (v.empty()) return "fail";
  return us(v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))]);
}

std::string num(double v, const char* fmt = "%.0f") {
  if (v < 0) return "fail";
  char b[32];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

uint64_t messagesFor(int subscribers) {
  if (subscribers == 1) return quick ? 20000 : 200000;
  return static_cast<uint64_t>((quick ? 2000 : 50000) * 10 / subscribers);
}

// Scenarios 1, 2 and 3 for all brokers at once: their servers run side by side
// and each round runs every broker in turn, so that a slow spell of the machine
// falls on all of them alike. Throughput figures are the median of `runs` rounds;
// latency is measured on all brokers at once for 20 seconds (20,000 samples each).
void sideBySide(const std::vector<Kind>& kinds) {
  if (!wanted(1) && !wanted(2) && !wanted(3)) return;
  std::vector<std::unique_ptr<BrokerServer>> servers;
  for (Kind kind : kinds) {
    auto server = std::make_unique<BrokerServer>(kind, serverCpus);
    if (!server->start()) {
      std::printf("| %s | could not start |\n", kindName(kind));
      server.reset();
    } else {
      std::fprintf(stderr, "== %s\n", server->describe().c_str());
    }
    servers.push_back(std::move(server));
  }
  for (bool realistic : {true, false}) {
    const Payload payload{realistic};
    for (int subs : {1, 10, 100}) {
      if (!wanted(subs == 1 ? 1 : 3)) continue;
      const uint64_t n = messagesFor(subs);
      std::vector<std::vector<double>> rates(kinds.size());
      std::vector<uint64_t> lost(kinds.size(), 0);
      for (int round = 0; round < runs; ++round) {
        for (size_t i = 0; i < kinds.size(); ++i) {
          if (!servers[i]) continue;
          uint64_t lostNow = 0;
          rates[i].push_back(fanOut(kinds[i], servers[i]->port(), payload, subs, n, lostNow));
          lost[i] += lostNow;
        }
      }
      for (size_t i = 0; i < kinds.size(); ++i) {
        if (!servers[i]) continue;
        std::sort(rates[i].begin(), rates[i].end());
        const double median = rates[i][rates[i].size() / 2];
        if (subs == 1) {
          std::printf("| 1. 1→1 msgs/s | %s | %s | %s (lost %" PRIu64 ") |\n", payload.name(), kindName(kinds[i]),
                      num(median).c_str(), lost[i]);
        } else {
          std::printf("| 3. 1→%d deliveries/s | %s | %s | %s (lost %" PRIu64 " of %" PRIu64 ") |\n", subs,
                      payload.name(), kindName(kinds[i]), num(median).c_str(), lost[i], n * subs * runs);
        }
      }
      std::fflush(stdout);
    }
    if (!wanted(2)) continue;
    std::vector<int> ports;
    for (auto& server : servers) ports.push_back(server ? server->port() : 0);
    auto samples = latencyTogether(kinds, ports, payload, 1000, quick ? 2 : 20);
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (!servers[i]) continue;
      auto& lat = samples[i];
      std::sort(lat.begin(), lat.end());
      std::printf("| 2. latency @1000/s p50/p99/p99.9 µs | %s | %s | %s / %s / %s |\n", payload.name(),
                  kindName(kinds[i]), pct(lat, 0.5).c_str(), pct(lat, 0.99).c_str(), pct(lat, 0.999).c_str());
    }
    std::fflush(stdout);
  }
}

// Scenarios 4, 5 and 6 for one broker.
void runBroker(Kind kind, const char* self) {
  if (only != 0 && only != 6) return;
  BrokerServer server(kind, serverCpus);
  if (!server.start()) {
    std::printf("| %s | could not start |\n", kindName(kind));
    return;
  }
  for (bool realistic : {true, false}) {
    const Payload payload{realistic};
    double ms = lateSubscriber(kind, server.port(), payload);
    std::printf("| 6. late subscriber gets retained, ms | %s | %s | %s |\n", payload.name(), kindName(kind),
                ms == -1 ? "n/a (no retained messages)" : num(ms, "%.2f").c_str());
    std::fflush(stdout);
  }
  if (only != 0) return;
  double perClient = 0;
  double secs = connectMany(kind, server, 1000, perClient);
  std::printf("| 4. 1000 clients ready, ms | - | %s | %s |\n", kindName(kind), num(secs * 1000, "%.1f").c_str());
  std::printf("| 5. server RSS per idle client, KiB | - | %s | %s |\n", kindName(kind),
              num(perClient, "%.1f").c_str());
  std::printf("| 5. client process RSS (own library), KiB | - | %s | %ld |\n", kindName(kind),
              clientRss(kind, server, self));
  std::fflush(stdout);
}

}  // namespace
}  // namespace kbench

int main(int argc, char** argv) {
  using namespace kbench;
  std::vector<Kind> kinds = {Kind::Kbus, Kind::Mqtt, Kind::Nats, Kind::Redis};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") quick = true;
    if (a == "--only" && i + 1 < argc) only = std::atoi(argv[++i]);
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (a == "--brokers" && i + 1 < argc) {
      kinds.clear();
      std::string list = argv[++i];
      for (auto [word, kind] : {std::pair<const char*, Kind>{"kbus", Kind::Kbus}, {"mosquitto", Kind::Mqtt},
                                {"nats", Kind::Nats}, {"redis", Kind::Redis}})
        if (list.find(word) != std::string::npos) kinds.push_back(kind);
    }
  }
  if (kinds.empty()) {
    std::fprintf(stderr, "kbus_bench: --brokers names none of kbus, mosquitto, nats, redis\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  pinTo(clientCpus);
  std::printf("CPUs: %u online; servers pinned to CPUs 0-1, clients to CPUs 2-5; scenarios 1 and 3: median of %d rounds\n\n",
              std::thread::hardware_concurrency(), runs);
  std::printf("| scenario | payload | broker | result |\n|---|---|---|---|\n");
  sideBySide(kinds);
  for (Kind k : kinds) runBroker(k, argv[0]);
  return 0;
}
