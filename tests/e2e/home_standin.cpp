// home-standin: the outside programs' part of the bus for the suite's demo and its
// end-to-end test. It logs in as client "home" and, on "shared-bussiness-0", plays
// the home application: it answers the user and class requests with a fixed teacher
// and class, and says that the user left ("homeUserExitSuccess") on SIGUSR1. With
// --whiteboard it also plays the AI board's part of the toolbar's whiteboard button:
// on "openWhiteboard" it starts that program, the whiteboard, whose second start
// brings the running board back. SIGTERM or SIGINT end it with status 0.
//
//   home-standin --config FILE [--id CLIENT_ID] [--whiteboard PROGRAM]
//
// The configuration is any client configuration of the suite (address, account,
// INI folder); the client id defaults to "home".
#include "common/json/cm_json.h"
#include "kbus/client/kbus_client.h"
#include "proto/kbusMsg.pb.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>

extern char** environ;

namespace {

const char kTopic[] = "shared-bussiness-0";

const char kUserInfo[] =
    "{\"directives\":\"homeResponseUserInfo\",\"arg\":{\"userInfo\":{\"uid\":\"10001\","
    "\"nick_name\":\"Teacher Li\",\"login_name\":\"teacher01\",\"sso_tgt\":\"TGT-10001\","
    "\"avatar_remote\":\"\"}}}";
const char kUserClass[] =
    "{\"directives\":\"homeResponseUserClass\",\"arg\":{\"current_classid\":\"c1\","
    "\"current_subjectcode\":\"02\",\"classlist\":[{\"classid\":\"c1\",\"classname\":\"Class 1\","
    "\"gradecode\":\"07\",\"gradename\":\"Grade 7\",\"subjectcode\":\"02\",\"subjectname\":\"数学\","
    "\"phasecode\":\"03\",\"phasename\":\"Junior\"}]}}";
const char kExit[] = "{\"directives\":\"homeUserExitSuccess\",\"arg\":{}}";

std::mutex gMutex;
std::condition_variable gCond;

// Starts `program` with the signals as a fresh process has them (this process's
// threads block the ones it waits for); its output goes where this one's goes. The
// pid, or -1.
pid_t startProgram(const std::string& program) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

class HomeCallback : public KBUS::kbus_callback {
 public:
  HomeCallback(KBUS::kbus_client*& client, std::string whiteboard)
      : client_(client), whiteboard_(std::move(whiteboard)) {}

  void onConnect(std::string&) override { set(connected); }
  void onConnectFailure(std::string& id, int code, std::string& text) override {
    std::cerr << "home-standin: login of " << id << " failed: " << code << " " << text << std::endl;
    set(failed);
  }
  void onConnectBroken(std::string&, int code, std::string& text) override {
    std::cerr << "home-standin: connection broken: " << code << " " << text << std::endl;
  }
  void onSubscribe(std::string&, std::string& topic) override {
    std::cout << "home-standin: subscribed " << topic << std::endl;
  }
  int onRead(const KBUS::kbus_requestMsg& msg) override {
    // Whatever a word holds, nothing leaves this handler.
    try {
      handle(msg);
    } catch (const std::exception& e) {
      const std::string fault = std::string("handler failed: ") + e.what();
      std::cerr << "home-standin: " << cmjson::refusalLine(msg.getTopic(), "", "", fault) << std::endl;
    } catch (...) {
      std::cerr << "home-standin: " << cmjson::refusalLine(msg.getTopic(), "", "", "handler failed") << std::endl;
    }
    return 0;
  }
  void handle(const KBUS::kbus_requestMsg& msg) {
    KBUS::BusinessMsg business;
    if (msg.getProtocol() != "0201" || !business.ParseFromString(msg.getMsgBody())) return;
    const bool home = business.type() == "home";
    const bool board = business.type() == "AIboard" && !whiteboard_.empty();
    if (!home && !board) return;
    Json::Value json;
    std::string fault;
    if (!cmjson::parse(business.data(), &json, &fault)) {
      std::cerr << "home-standin: " << cmjson::refusalLine(msg.getTopic(), business.type(), "", fault) << std::endl;
      return;
    }
    cmjson::Fields f(json);
    const std::string directive = f.text("directives", 256);
    const std::string from = f.text("from", 256);
    if (!f.ok() || !json.isObject()) return;
    if (board) {
      if (directive == "openWhiteboard") openWhiteboard();
      return;
    }
    if (directive == "homeRequestUserInfo") {
      std::cout << "home-standin: user asked by " << cmjson::printable(from) << std::endl;
      say(kUserInfo);
    } else if (directive == "homeRequestUserClass") {
      std::cout << "home-standin: class asked by " << cmjson::printable(from) << std::endl;
      say(kUserClass);
    }
  }
  // The board's second start shows the running one and ends; without a running
  // board this start is the board. The main thread reaps it when it ends.
  void openWhiteboard() {
    const pid_t pid = startProgram(whiteboard_);
    if (pid < 0)
      std::cerr << "home-standin: openWhiteboard: cannot start " << whiteboard_ << ": " << std::strerror(errno)
                << std::endl;
    else
      std::cout << "home-standin: openWhiteboard: started the whiteboard (pid " << pid << ")" << std::endl;
  }
  int onGetReplyMsgFailure(const KBUS::kbus_requestMsg&) override { return -1; }
  void onAppExit(int) override {}

  void say(const char* json) {
    KBUS::BusinessMsg business;
    KBUS::MsgHead* head = business.mutable_msghead();
    head->set_msgtype("100");
    head->set_sourceid(client_->getConfigModel().getClientId());
    head->set_destid("");
    head->set_timestamp(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()));
    head->set_checksum("---");
    business.set_type("home");
    business.set_data(json);
    KBUS::kbus_requestMsg msg(100, kTopic, business.SerializeAsString(), 0, 0, "0201");
    const int rc = client_->publish(msg);
    if (rc != 0) std::cerr << "home-standin: publish failed: " << rc << std::endl;
  }

  bool connected = false, failed = false;

 private:
  void set(bool& flag) {
    std::lock_guard<std::mutex> lock(gMutex);
    flag = true;
    gCond.notify_all();
  }
  KBUS::kbus_client*& client_;
  const std::string whiteboard_;
};

int usage() {
  std::cerr << "usage: home-standin --config FILE [--id CLIENT_ID] [--whiteboard PROGRAM]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, id = "home", whiteboard;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--config" && i + 1 < argc) config = argv[++i];
    else if (a == "--id" && i + 1 < argc) id = argv[++i];
    else if (a == "--whiteboard" && i + 1 < argc) whiteboard = argv[++i];
    else return usage();
  }
  if (config.empty()) return usage();

  // The signals are taken synchronously by this thread; the library's threads,
  // started afterwards, inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  KBUS::kbus_client* clientRef = nullptr;
  HomeCallback callback(clientRef, whiteboard);
  KBUS::kbus_client client(config, &callback);
  clientRef = &client;
  int rc = client.init();
  if (rc != 0) {
    std::cerr << "home-standin: init failed: " << rc << " " << client.getLastError(rc) << std::endl;
    return 1;
  }
  const KBUS::kbus_configModel model = client.getConfigModel();
  rc = client.login(model.getServerAddr(), model.getServerPort(), model.getLoginName(), model.getLoginPassword(), id);
  if (rc != 0) {
    std::cerr << "home-standin: login failed: " << rc << " " << client.getLastError(rc) << std::endl;
    client.fini();
    return 1;
  }
  {
    std::unique_lock<std::mutex> lock(gMutex);
    gCond.wait_for(lock, std::chrono::seconds(10), [&] { return callback.connected || callback.failed; });
    if (!callback.connected) {
      lock.unlock();
      std::cerr << "home-standin: no connection to the broker" << std::endl;
      client.fini();
      return 1;
    }
  }
  client.subscribe(kTopic, false);
  std::cout << "home-standin: logged in as " << id << " (SIGUSR1: the user exits)" << std::endl;

  for (;;) {
    int sig = 0;
    if (sigwait(&signals, &sig) != 0) continue;
    if (sig == SIGUSR1) {
      std::cout << "home-standin: the user exits" << std::endl;
      callback.say(kExit);
      continue;
    }
    if (sig == SIGCHLD) {
      int status = 0;
      for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
        std::cout << "home-standin: the whiteboard (pid " << pid << ") ended with status "
                  << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) << std::endl;
      continue;
    }
    break;
  }
  client.fini();
  return 0;
}
