#pragma once
// The focus tool's bus client. It logs in with the tool's own configuration,
// subscribes the tool's topics at every connect and asks for their retained
// messages, turns incoming orders into window messages for the focus window (a
// blocking send: orders are handled in arrival order, never beside the window's own
// code), and builds and publishes everything the tool sends.
//
// Threads: onConnect, onConnectFailure and onConnectBroken run on the bus client's
// I/O thread, onRead on its session thread; everything else on the GUI thread. The
// connected flag and the window are atomic; nothing else is shared.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "apps/spotlight/src/spotlight/mq/bus_sender.h"
#include "kbus/client/kbus_client.h"
#include "platform/clock.h"
#include "platform/msg/message_target.h"

namespace KBUS {
class MsgHead;
}

namespace spotlight {

// The parsed command line: switch name -> value of at most one character.
using StartupArgs = std::map<std::string, std::string>;

class IPCMsgHandler : public KBUS::kbus_callback, public BusSender {
 public:
  static IPCMsgHandler& instance();

  IPCMsgHandler();
  ~IPCMsgHandler() override;
  IPCMsgHandler(const IPCMsgHandler&) = delete;
  IPCMsgHandler& operator=(const IPCMsgHandler&) = delete;

  // <program folder>/config/config2.xml
  static std::string defaultConfigPath();
  // Creates the bus client and logs in; a failed login goes to the debugger output
  // (the client library keeps trying to connect).
  void init(const std::string& configPath = defaultConfigPath());
  // Runs in init() once the client is set up, before its login: the bus library has
  // installed its own crash filter then, and the program puts its own back before the
  // first word on the bus.
  void setAfterInit(std::function<void()> afterInit) { afterInit_ = std::move(afterInit); }
  // Stops the bus client's threads (bounded, about 5 s); what was published before
  // has been handed to the socket. Publishing afterwards sends nothing.
  void fini();

  // From here on orders reach `window` (nullptr: they are dropped with a log line);
  // a non-empty command line is parsed and applied.
  void setWindow(platform::MessageTarget* window, const std::string& commandLine);
  // Tokens "--name=v" separated by blanks; the value is the one character after
  // "=" (empty when none); "--name" alone gives the value "-"; a later token wins.
  static void parseCommandLine(const std::string& text, StartupArgs& args);
  // Sends the window the message of each known switch, in key order, with
  // atoi(value) as wParam.
  void applyStartupArgs(const StartupArgs& args);

  static void fillMsgHead(KBUS::MsgHead& head);
  // A serialised business message with the tool's head.
  static std::string businessMsg(const std::string& type, const std::string& data);
  // Sends one application frame; dropped without notice while not connected.
  void publish(const std::string& body, const std::string& topic, int reply);

  // BusSender
  void sendToolbarDirective(int code) override;
  void datacollect(const std::string& eventid, const std::string& oid) override;
  void sendBusinessMsg(const std::string& type, const std::string& data) override;
  void insertImageToBoard(const std::string& path, int left, int top, int width,
                          int height) override;
  void sendQuestion(const std::string& wtype, const std::string& picPath,
                    const std::string& extra) override;
  void sharePicture(const std::string& picPath) override;

  // KBUS::kbus_callback
  void onConnect(std::string& clientId) override;
  void onConnectFailure(std::string& clientId, int code, std::string& text) override;
  void onConnectBroken(std::string& clientId, int code, std::string& text) override;
  void onSubscribe(std::string&, std::string&) override {}
  void onSubscribeFailure(std::string&, std::string&, int, std::string&) override {}
  int onRead(const KBUS::kbus_requestMsg& msg) override;
  void onGetOnlineUsers(const std::vector<std::string>&) override {}
  void onOtherUserOnlineOffline(std::string&, int, std::string&) override {}
  // Only logs: the tool ends when focus mode is left, not on the bus's word.
  void onAppExit(int code) override;

  bool connected() const { return connected_.load(); }
  // The clock that times the handling of a message (tests; nullptr: the real one).
  void setClock(const platform::Clock* clock);

  // Subscribed at every connect (topic, persistent), and the topics whose retained
  // message is asked for afterwards.
  static const std::pair<const char*, bool> kTopics[3];
  static const char* const kRetainedTopics[2];

 private:
  void deliver(uint32_t msg, uintptr_t wparam, const char* what);

  std::atomic<bool> connected_{false};
  std::atomic<platform::MessageTarget*> window_{nullptr};
  std::atomic<const platform::Clock*> clock_{nullptr};
  std::unique_ptr<KBUS::kbus_client> client_;
  std::function<void()> afterInit_;
};

// The text of a bus result code; "错误编码号超出范围" outside 0..24.
std::string busErrorText(int code);

}  // namespace spotlight
