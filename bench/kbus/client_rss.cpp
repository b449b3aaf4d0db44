#include "bench/kbus/client_rss.h"

#include <hiredis/hiredis.h>
#include <mosquitto.h>
#include <nats/nats.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "bench/kbus/brokers.h"
#include "kbus/client/kbus_client.h"

namespace kbench {
namespace {

class ConnectWaiter : public KBUS::kbus_callback {
 public:
  void onConnect(std::string&) override { connected = true; }
  std::atomic<bool> connected{false};
};

bool kbusConnect(const std::string& folder) {
  useHome(folder);
  const std::string config = folder + "/client.xml";
  std::ofstream(config) << "<sdk><name>kbus</name><version>1.0</version></sdk>\n"
                        << "<port><ini>kbusbench</ini></port>\n"
                        << "<connector><serverAddr>127.0.0.1</serverAddr><serverPort>0</serverPort></connector>\n"
                        << "<login><username>" << kKbusUser << "</username><password>" << kKbusPassword
                        << "</password><clientId>rss-probe</clientId></login>\n"
                        << "<registry><path1>HKEY_CURRENT_USER\\Software\\KbusBench\\kbus</path1>"
                        << "<path2>HKEY_LOCAL_MACHINE\\Software\\KbusBench\\kbus</path2></registry>\n"
                        << "<keep_alive><value>5</value></keep_alive>\n"
                        << "<log><print>2</print><report>0</report></log>\n";
  static ConnectWaiter waiter;
  static KBUS::kbus_client client(config, &waiter);
  if (client.init() != 0 || client.login() != 0) return false;
  for (int i = 0; i < 100 && !waiter.connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return waiter.connected;
}

bool mosquittoConnect(int port) {
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new("rss-probe", true, nullptr);
  if (!m || mosquitto_connect(m, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) return false;
  if (mosquitto_loop_start(m) != MOSQ_ERR_SUCCESS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

bool natsConnect(int port) {
  natsConnection* c = nullptr;
  const std::string url = "nats://127.0.0.1:" + std::to_string(port);
  return natsConnection_ConnectTo(&c, url.c_str()) == NATS_OK;
}

bool redisConnect(int port) {
  redisContext* c = ::redisConnect("127.0.0.1", port);
  if (!c || c->err) return false;
  auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
  bool ok = reply && reply->type == REDIS_REPLY_STATUS;
  if (reply) freeReplyObject(reply);
  return ok;
}

}  // namespace

}  // namespace kbench

int main(int argc, char** argv) {
  using namespace kbench;
  if (argc != 4) return 2;
  const Kind kind = static_cast<Kind>(std::atoi(argv[1]));
  const int port = std::atoi(argv[2]);
  const char* folder = argv[3];
  bool ok = false;
  switch (kind) {
    case Kind::Kbus: ok = kbusConnect(folder); break;
    case Kind::Mqtt: ok = mosquittoConnect(port); break;
    case Kind::Nats: ok = natsConnect(port); break;
    case Kind::Redis: ok = redisConnect(port); break;
  }
  if (!ok) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::printf("rss %ld\n", processRssKiB(::getpid()));
  std::fflush(stdout);
  ::_exit(0);  // no teardown: only the figure matters
}
