// kbus-cli: a command-line client of the bus.
//
//   kbus-cli --config FILE [login options] subscribe TOPIC... [--persistent]
//   kbus-cli --config FILE [login options] publish TOPIC TYPE JSON [--persistent]
//   kbus-cli --config FILE [login options] online
//   kbus-cli --config FILE [login options] retained TOPIC [--wait SECONDS]
//
// Login options (all five together) override the configuration file:
//   --addr ADDRESS --port PORT --user NAME --password PASSWORD --id CLIENT_ID
#include "kbus/client/kbus_client.h"
#include "proto/kbusMsg.pb.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gMutex;
std::condition_variable gCond;
volatile std::sig_atomic_t gInterrupted = 0;

void onSignal(int) { gInterrupted = 1; }

std::string describe(const KBUS::kbus_requestMsg& msg) {
  KBUS::BusinessMsg business;
  std::string body = msg.getMsgBody();
  if (msg.getProtocol() == "0201" && business.ParseFromString(body))
    return msg.getTopic() + "\t" + business.type() + "\t" + business.data();
  return msg.getTopic() + "\t-\t" + body;
}

class CliCallback : public KBUS::kbus_callback {
 public:
  void onConnect(std::string&) override { set(connected, true); }
  void onConnectFailure(std::string& id, int code, std::string& text) override {
    std::cerr << "login of " << id << " failed: " << code << " " << text << "\n";
    set(failed, true);
  }
  void onConnectBroken(std::string&, int code, std::string& text) override {
    std::cerr << "connection broken: " << code << " " << text << "\n";
  }
  void onSubscribe(std::string&, std::string& topic) override {
    std::cerr << "subscribed " << topic << "\n";
  }
  void onSubscribeFailure(std::string&, std::string& topic, int code, std::string& text) override {
    std::cerr << "subscribe " << topic << " failed: " << code << " " << text << "\n";
  }
  int onRead(const KBUS::kbus_requestMsg& msg) override {
    std::lock_guard<std::mutex> lock(gMutex);
    std::cout << describe(msg) << std::endl;
    ++received;
    gCond.notify_all();
    return 0;
  }
  void onGetOnlineUsers(const std::vector<std::string>& ids) override {
    std::lock_guard<std::mutex> lock(gMutex);
    users = ids;
    gotUsers = true;
    gCond.notify_all();
  }
  void onGetReplyMsg(const KBUS::kbus_requestMsg& msg) override {
    std::cerr << "answer: " << msg.getTopic() << "\n";
  }
  int onGetReplyMsgFailure(const KBUS::kbus_requestMsg&) override { return -1; }
  void onAppExit(int) override {}

  bool connected = false, failed = false, gotUsers = false;
  int received = 0;
  std::vector<std::string> users;

 private:
  void set(bool& flag, bool value) {
    std::lock_guard<std::mutex> lock(gMutex);
    flag = value;
    gCond.notify_all();
  }
};

int usage() {
  std::cerr << "usage: kbus-cli --config FILE [--addr A --port P --user U --password W --id ID]\n"
               "                subscribe TOPIC... [--persistent]\n"
               "              | publish TOPIC TYPE JSON [--persistent]\n"
               "              | online\n"
               "              | retained TOPIC [--wait SECONDS]\n";
  return 2;
}

template <typename Pred>
bool waitFor(Pred pred, int seconds) {
  std::unique_lock<std::mutex> lock(gMutex);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!pred() && !gInterrupted) {
    if (gCond.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(200))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= until)
      break;
  }
  return pred();
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, addr, user, password, id, command;
  int port = -1, waitSeconds = 2;
  bool persistent = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--config") { if (!next(config)) return usage(); }
    else if (a == "--addr") { if (!next(addr)) return usage(); }
    else if (a == "--port") { if (!next(v)) return usage(); port = std::atoi(v.c_str()); }
    else if (a == "--user") { if (!next(user)) return usage(); }
    else if (a == "--password") { if (!next(password)) return usage(); }
    else if (a == "--id") { if (!next(id)) return usage(); }
    else if (a == "--wait") { if (!next(v)) return usage(); waitSeconds = std::atoi(v.c_str()); }
    else if (a == "--persistent") persistent = true;
    else if (command.empty()) command = a;
    else args.push_back(a);
  }
  if (config.empty() || command.empty()) return usage();
  if (command == "subscribe" && args.empty()) return usage();
  if (command == "publish" && args.size() != 3) return usage();
  if (command == "retained" && args.size() != 1) return usage();
  if (command != "subscribe" && command != "publish" && command != "online" && command != "retained")
    return usage();

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  CliCallback callback;
  KBUS::kbus_client client(config, &callback);
  int rc = client.init();
  if (rc != 0) {
    std::cerr << "init failed: " << rc << " " << client.getLastError(rc) << "\n";
    return 1;
  }
  rc = addr.empty() ? client.login() : client.login(addr, port, user, password, id);
  if (rc != 0) {
    std::cerr << "login failed: " << rc << " " << client.getLastError(rc) << "\n";
    client.fini();
    return 1;
  }
  if (!waitFor([&] { return callback.connected || callback.failed; }, 10) || !callback.connected) {
    std::cerr << "no connection to the broker\n";
    client.fini();
    return 1;
  }

  int exitCode = 0;
  if (command == "subscribe") {
    for (const auto& topic : args) client.subscribe(topic, persistent);
    waitFor([] { return false; }, 365 * 24 * 3600);  // until interrupted
  } else if (command == "publish") {
    KBUS::BusinessMsg business;
    KBUS::MsgHead* head = business.mutable_msghead();
    head->set_msgtype("100");
    head->set_sourceid(id.empty() ? client.getConfigModel().getClientId() : id);
    head->set_destid("");
    head->set_timestamp(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()));
    head->set_checksum("---");
    business.set_type(args[1]);
    business.set_data(args[2]);
    KBUS::kbus_requestMsg msg(100, args[0], business.SerializeAsString(), 0, persistent ? 1 : 0, "0201");
    rc = client.publish(msg);
    if (rc != 0) {
      std::cerr << "publish failed: " << rc << " " << client.getLastError(rc) << "\n";
      exitCode = 1;
    } else {
      // The broker handles a connection's frames in order: once it has answered
      // the next request, it has the published frame.
      client.getOnlineUsers();
      waitFor([&] { return callback.gotUsers; }, 5);
    }
  } else if (command == "online") {
    rc = client.getOnlineUsers();
    if (rc != 0 || !waitFor([&] { return callback.gotUsers; }, 5)) {
      std::cerr << "no online-user list\n";
      exitCode = 1;
    } else {
      std::lock_guard<std::mutex> lock(gMutex);
      for (const auto& u : callback.users) std::cout << u << "\n";
    }
  } else if (command == "retained") {
    client.subscribe(args[0], true);
    rc = client.getPersistentTopicMsgs(args[0]);
    if (rc != 0) {
      std::cerr << "request failed: " << rc << " " << client.getLastError(rc) << "\n";
      exitCode = 1;
    } else {
      waitFor([] { return false; }, waitSeconds);
    }
  }
  client.fini();
  std::cout.flush();
  return exitCode;
}
