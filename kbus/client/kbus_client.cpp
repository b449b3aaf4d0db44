// The exported facade: every operation forwards to the process's implementation.
#include "kbus/client/kbus_client.h"

#include "kbus/client/engine.h"
#include "kbus/client/kbus_client_impl.h"

#include <cstdlib>

namespace KBUS {

// ---- kbus_configModel ----
kbus_configModel::kbus_configModel() = default;
kbus_configModel::kbus_configModel(const kbus_configModel&) = default;
kbus_configModel::kbus_configModel(kbus_configModel&&) noexcept = default;
kbus_configModel& kbus_configModel::operator=(const kbus_configModel&) = default;
kbus_configModel& kbus_configModel::operator=(kbus_configModel&&) noexcept = default;
kbus_configModel::~kbus_configModel() = default;

// ---- kbus_callback defaults ----
void kbus_callback::onConnect(std::string&) {}
void kbus_callback::onConnectFailure(std::string&, int, std::string&) {}
void kbus_callback::onConnectBroken(std::string&, int, std::string&) {}
void kbus_callback::onDisconnect(std::string&) {}
void kbus_callback::onDisconnectFailure() {}
void kbus_callback::onSubscribe(std::string&, std::string&) {}
void kbus_callback::onSubscribeFailure(std::string&, std::string&, int, std::string&) {}
void kbus_callback::onUnsubscribe(std::string&, std::string&) {}
void kbus_callback::onUnsubscribeFailure(std::string&, std::string&, int, std::string&) {}
int kbus_callback::onRead(const kbus_requestMsg&) { return 0; }
void kbus_callback::onSendComplete() {}
void kbus_callback::onGetOnlineUsers(const std::vector<std::string>&) {}
void kbus_callback::onOtherUserOnlineOffline(std::string&, int, std::string&) {}
void kbus_callback::onGetReplyMsg(const kbus_requestMsg&) {}
int kbus_callback::onGetReplyMsgFailure(const kbus_requestMsg&) { return 0; }
void kbus_callback::onServerInfo(std::string&, unsigned int) {}
void kbus_callback::onAppExit(int) {
  // Stop the library's threads first so that none of them runs into the exiting
  // process's teardown.
  KBEngine::instance().fini();
  std::exit(0);
}

// ---- kbus_client ----
namespace {
std::shared_ptr<kbus_client_impl> impl() {
  return kbus_client_impl::current();
}
}  // namespace

kbus_client::kbus_client(const std::string& configPath, kbus_callback* callback) {
  kbus_client_impl::replace(std::make_shared<kbus_client_impl>(configPath, callback));
}

kbus_client& kbus_client::operator=(const kbus_client&) { return *this; }
kbus_client::~kbus_client() = default;

int kbus_client::init() { return impl()->init(); }
int kbus_client::login() { return impl()->login(); }
int kbus_client::login(const std::string& serverAddr, int port, const std::string& loginName,
                       const std::string& loginPassword, const std::string& clientId) {
  return impl()->login(serverAddr, port, loginName, loginPassword, clientId);
}
int kbus_client::logout() { return impl()->logout(); }
int kbus_client::subscribe(const std::string& topic, bool persistent) {
  return impl()->subscribe(topic, persistent);
}
int kbus_client::subscribe_user_online_offline_info() { return impl()->subscribe_user_online_offline_info(); }
int kbus_client::unsubscribe(const std::string& topic) { return impl()->unsubscribe(topic); }
int kbus_client::publish(const kbus_requestMsg& msg, int) { return impl()->publish(msg); }
int kbus_client::getPersistentTopicMsgs(const std::string& topic) { return impl()->getPersistentTopicMsgs(topic); }
int kbus_client::getOnlineUsers() { return impl()->getOnlineUsers(); }
void kbus_client::postAppExitMsg(int exitCode) { impl()->postAppExitMsg(exitCode); }
int kbus_client::fini() { return impl()->fini(); }
kbus_configModel kbus_client::getConfigModel() { return impl()->getConfigModel(); }
KBUS_ConnectionStatus kbus_client::getCurrentConnectStatus() { return impl()->getCurrentConnectStatus(); }
std::string kbus_client::getLastError(int code) { return getErrorText(code); }

}  // namespace KBUS
