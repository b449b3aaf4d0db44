// The overlay's link to the presentation add-in: how long a word takes from the
// add-in's send to the link's signal, and what the idle link costs in processor time.
// Baselines from the same run: a plain PULL socket blocked in receive (the transport
// alone), and the process idling without a link.
//
//   slidehud_link_bench [--words N] [--idle-seconds S]
#include "slidehud/zmq_manager.h"
#include "slidehud/tests/fake_addin.h"

#include <zmq.hpp>


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string endpoint(int port) { return "tcp://127.0.0.1:" + std::to_string(port); }

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Stats {
  double p50, p95, max;
};

Stats stats(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1))]; };
  return {at(0.5), at(0.95), ms.back()};
}

// Arrival signalled from the receiving thread to the sending one.
class Arrivals {
 public:
  void arrived(int n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_ = n;
      at_ = Clock::now();
    }
    changed_.notify_all();
  }
  Clock::time_point waitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return last_ == n; });
    return at_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int last_ = -1;
  Clock::time_point at_;
};

// Sends `words` words, each after a random pause of 0 to 199 ms after the previous
// one arrived. A word arrives just after the link woke, so the pause is the next
// word's phase within the link's 200 ms idle sleep: uniform over the whole sleep.
// Returns each word's send-to-arrival time.
std::vector<double> measure(zmq::socket_t& push, Arrivals& arrivals, int words, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause(0, 199);
  std::vector<double> ms;
  for (int i = 0; i < words; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const std::string text = R"({"cmdLine": "activeGoPage", "data": {"pageIndex": )" + std::to_string(i) + "}}";
    const auto sent = Clock::now();
    push.send(zmq::buffer(text), zmq::send_flags::none);
    const auto got = arrivals.waitFor(i);
    ms.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int words = 100;
  int idleSeconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--words")) words = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--idle-seconds")) idleSeconds = std::max(1, std::atoi(argv[i + 1]));
  }
  std::cout.setf(std::ios::fixed);
  std::cout.precision(2);

  // Baseline processor time: the process idling on its own.
  double idleBaseCpu = 0;
  {
    const double before = processCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    idleBaseCpu = processCpuMs() - before;
  }

  // Baseline latency: the add-in's PUSH to a plain PULL socket blocked in receive.
  std::vector<double> raw;
  {
    zmq::context_t context;
    const int port = slidehud_test::freePorts().first;
    zmq::socket_t pull(context, zmq::socket_type::pull);
    pull.bind(endpoint(port));
    Arrivals arrivals;
    std::thread receiver([&] {
      for (int n = 0; n < words; ++n) {
        zmq::message_t message;
        if (!pull.recv(message)) break;
        arrivals.arrived(n);
      }
    });
    zmq::socket_t push(context, zmq::socket_type::push);
    push.connect(endpoint(port));
    raw = measure(push, arrivals, words, 1);
    receiver.join();
  }

  // The link, with the add-in connected both ways; the add-in goes with it.
  std::vector<double> linked;
  double idleLinkCpu = 0;
  {
    const auto [port1, port3] = slidehud_test::freePorts();
    zmq::context_t addinContext;
    zmq::socket_t addinPull(addinContext, zmq::socket_type::pull);
    addinPull.set(zmq::sockopt::linger, 0);
    addinPull.bind(endpoint(port1));
    zmq::socket_t addinPush(addinContext, zmq::socket_type::push);
    addinPush.set(zmq::sockopt::linger, 0);
    addinPush.connect(endpoint(port3));

    ZmqManager link;
    Arrivals arrivals;
    link.activeGoPage.connect([&](int page) { arrivals.arrived(page); });
    link.setPorts(static_cast<unsigned short>(port3), static_cast<unsigned short>(port1));
    link.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    linked = measure(addinPush, arrivals, words, 1);

    // Idle: nothing sent either way.
    const double before = processCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    idleLinkCpu = processCpuMs() - before;
    link.requestStop();
    link.stop();
  }

  const Stats r = stats(raw), l = stats(linked);
  const double perMinute = 60.0 / idleSeconds;
  std::cout << "word to signal, " << words << " words at random phases (ms):\n"
            << "  plain PULL socket   p50 " << r.p50 << "  p95 " << r.p95 << "  max " << r.max << "\n"
            << "  overlay link        p50 " << l.p50 << "  p95 " << l.p95 << "  max " << l.max << "\n"
            << "  ratio link/plain    p50 " << l.p50 / r.p50 << "  p95 " << l.p95 / r.p95 << "\n"
            << "processor time per idle minute (ms), " << idleSeconds << " s measured:\n"
            << "  idle process        " << idleBaseCpu * perMinute << "\n"
            << "  idle link           " << idleLinkCpu * perMinute << "\n";
  return 0;
}
