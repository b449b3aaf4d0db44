#pragma once
// The bus client's exported interface. A program creates one kbus_client with the
// path of its bus configuration file and its kbus_callback, calls init() and
// login(), and after onConnect subscribes, publishes and asks for retained messages
// and online users. Every int result is a KBUS_ErrorCode (0 success, 21 not
// connected). Events arrive on the library's threads: onConnect, onConnectFailure,
// onConnectBroken and onServerInfo on the I/O thread, onGetReplyMsgFailure on the
// reply-guard thread, all others on the session thread.
#include "kbus/client/error_codes.h"
#include "kbus/client/kbus_export.h"
#include "kbus/client/kbus_msg.h"

#include <string>
#include <vector>

namespace KBUS {

enum KBUS_API KBUS_ConnectionStatus {
  KBUS_NOT_CONNECTED = 0,
  KBUS_CONNECTED = 2,
};

class KBUS_API kbus_configModel {
 public:
  kbus_configModel();
  kbus_configModel(const kbus_configModel&);
  kbus_configModel(kbus_configModel&&) noexcept;
  kbus_configModel& operator=(const kbus_configModel&);
  kbus_configModel& operator=(kbus_configModel&&) noexcept;
  ~kbus_configModel();

  std::string getSdkName() const { return sdkName; }
  std::string getSdkVersion() const { return sdkVersion; }
  std::string getServerAddr() const { return serverAddr; }
  int getServerPort() const { return serverPort; }
  std::string getLoginName() const { return loginName; }
  std::string getLoginPassword() const { return loginPassword; }
  std::string getClientId() const { return clientId; }
  void setSdkName(const std::string& v) { sdkName = v; }
  void setSdkVersion(const std::string& v) { sdkVersion = v; }
  void setServerAddr(const std::string& v) { serverAddr = v; }
  void setServerPort(unsigned short v) { serverPort = v; }
  void setLoginName(const std::string& v) { loginName = v; }
  void setLoginPassword(const std::string& v) { loginPassword = v; }
  void setClientId(const std::string& v) { clientId = v; }

 private:
  std::string sdkName;
  std::string sdkVersion;
  std::string serverAddr;
  unsigned short serverPort = 0;
  std::string loginName;
  std::string loginPassword;
  std::string clientId;
};

// The host's interface for bus events. String arguments passed by reference and
// frames are lent for the duration of the call.
class KBUS_API kbus_callback {
 public:
  kbus_callback() = default;
  kbus_callback(const kbus_callback&) {}
  kbus_callback(kbus_callback&&) noexcept {}
  kbus_callback& operator=(const kbus_callback&) { return *this; }
  kbus_callback& operator=(kbus_callback&&) noexcept { return *this; }

  virtual void onConnect(std::string& clientId);
  virtual void onConnectFailure(std::string& clientId, int code, std::string& text);
  virtual void onConnectBroken(std::string& clientId, int code, std::string& text);
  virtual void onDisconnect(std::string& clientId);
  virtual void onDisconnectFailure();
  virtual void onSubscribe(std::string& clientId, std::string& topic);
  virtual void onSubscribeFailure(std::string& clientId, std::string& topic, int code,
                                  std::string& text);
  virtual void onUnsubscribe(std::string& clientId, std::string& topic);
  virtual void onUnsubscribeFailure(std::string& clientId, std::string& topic, int code,
                                    std::string& text);
  virtual int onRead(const kbus_requestMsg& msg);
  virtual void onSendComplete();
  virtual void onGetOnlineUsers(const std::vector<std::string>& clientIds);
  virtual void onOtherUserOnlineOffline(std::string& clientId, int state, std::string& desc);
  virtual void onGetReplyMsg(const kbus_requestMsg& msg);
  // -1 drops the unanswered request; anything else keeps it for resending.
  virtual int onGetReplyMsgFailure(const kbus_requestMsg& msg);
  virtual void onServerInfo(std::string& address, unsigned int port);
  // Default: stops the library's threads and ends the process with status 0.
  virtual void onAppExit(int code);
};

class KBUS_API kbus_client {
 public:
  // Replaces the process's client implementation: every kbus_client of the
  // process then forwards to the one constructed last.
  kbus_client(const std::string& configPath, kbus_callback* callback);
  kbus_client(const kbus_client&) = delete;
  kbus_client& operator=(const kbus_client&);
  ~kbus_client();

  int init();
  // Connects with the configured address and the published broker port.
  int login();
  // Stores the values in the configuration first (the port is not used for the
  // connect: the published broker port is).
  int login(const std::string& serverAddr, int port, const std::string& loginName,
            const std::string& loginPassword, const std::string& clientId);
  int logout();
  int subscribe(const std::string& topic, bool persistent);
  int subscribe_user_online_offline_info();
  int unsubscribe(const std::string& topic);
  // Sends a copy of the frame with the reply flag cleared; 13 when the frame is not
  // valid (topic 1..255 bytes, reply and qos 0 or 1, ...). The int is not used.
  int publish(const kbus_requestMsg& msg, int unused = 0);
  int getPersistentTopicMsgs(const std::string& topic);
  int getOnlineUsers();
  void postAppExitMsg(int exitCode);
  int fini();
  kbus_configModel getConfigModel();
  KBUS_ConnectionStatus getCurrentConnectStatus();
  std::string getLastError(int code);
};

}  // namespace KBUS
