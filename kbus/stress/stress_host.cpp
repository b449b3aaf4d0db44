// kbus_stress_host <config> <publish count> <interval ms>
// A host program of the bus for the stress tests: it logs in through the client
// library, subscribes to "storm" on every connect, and reports on stdout:
//   "ready"              each time the subscription is confirmed (after every login);
//   "got <id>:<seq>"     for each frame received on "storm".
// After its first "ready" and a line on stdin, it publishes <publish count> frames
// "<id>:<seq>" on "storm", one every <interval ms>, then prints "sent"; it runs until
// stdin closes.
#include "kbus/client/kbus_client.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex outMutex;
void say(const std::string& line) {
  std::lock_guard<std::mutex> lock(outMutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

class Host : public KBUS::kbus_callback {
 public:
  KBUS::kbus_client* client = nullptr;
  std::atomic<bool> ready{false};
  void onConnect(std::string&) override { client->subscribe("storm", false); }
  void onSubscribe(std::string&, std::string& topic) override {
    if (topic != "storm") return;
    ready = true;
    say("ready");
  }
  int onRead(const KBUS::kbus_requestMsg& msg) override {
    if (msg.getTopic() == "storm") say("got " + msg.getMsgBody());
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <config> <publish count> <interval ms>\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const int intervalMs = std::atoi(argv[3]);
  static Host host;
  static KBUS::kbus_client client(argv[1], &host);
  host.client = &client;
  if (client.init() != 0 || client.login() != 0) return 1;
  while (!host.ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string id = client.getConfigModel().getClientId();
  char c;
  if (count > 0) {
    while (::read(0, &c, 1) > 0 && c != '\n') {
    }
  }
  for (int i = 0; i < count; ++i) {
    KBUS::kbus_requestMsg frame(100, "storm", id + ":" + std::to_string(i), 0, 0, KBUS::kProtocolJson);
    while (client.publish(frame) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
  }
  if (count > 0) say("sent");
  while (::read(0, &c, 1) > 0) {
  }
  ::_exit(0);
}
