#pragma once
// The single implementation object behind every kbus_client of the process.
#include "kbus/client/kbus_client.h"

#include <memory>
#include <string>

namespace KBUS {

class KBConnection;

class kbus_client_impl {
 public:
  kbus_client_impl(const std::string& configPath, kbus_callback* callback);

  int init();
  int login();
  int login(const std::string& serverAddr, int port, const std::string& loginName,
            const std::string& loginPassword, const std::string& clientId);
  int logout();
  int subscribe(const std::string& topic, bool persistent);
  int subscribe_user_online_offline_info();
  int unsubscribe(const std::string& topic);
  int publish(const kbus_requestMsg& msg);
  int getPersistentTopicMsgs(const std::string& topic);
  int getOnlineUsers();
  void postAppExitMsg(int exitCode);
  int fini();
  kbus_configModel getConfigModel();
  KBUS_ConnectionStatus getCurrentConnectStatus();

  // The process's current implementation (null before the first kbus_client).
  static std::shared_ptr<kbus_client_impl> current();
  static void replace(std::shared_ptr<kbus_client_impl> impl);

 private:
  // The connection to write on when connected (status 2, a current session with a
  // connection); null otherwise.
  std::shared_ptr<KBConnection> connectedConnection();

  std::string configPath_;
  kbus_callback* callback_;
};

}  // namespace KBUS
