#include "kbus/client/connection.h"

#include "kbus/client/bus_log.h"
#include "kbus/client/command/__kbusMessage__.pb.h"
#include "kbus/client/connector.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/frame_detector.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/host_call.h"
#include "kbus/client/kbus_client.h"
#include "kbus/client/msg_generator.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "kbus/client/text_helpers.h"
#include "platform/debug_sink.h"

#include <cerrno>

namespace KBUS {

KBConnection::KBConnection(const std::string& clientId)
    : buffer_(kReceiveBufferSize), clientId_(clientId) {}

KBConnection::~KBConnection() {
  if (channel_) channel_->close();
}

std::string KBConnection::who() const {
  return "(" + std::to_string(handle_) + " : " + clientId_ + ")";
}

void KBConnection::open(std::shared_ptr<kbnet::Channel> channel) {
  channel_ = std::move(channel);
  handle_ = channel_->handle();
  const std::string w = who();
  std::string localAddr, remoteAddr, error;
  uint16_t localPort = 0, remotePort = 0;
  std::string local, remote;
  if (channel_->local_address(localAddr, localPort, &error)) local = localAddr + ":" + std::to_string(localPort);
  else busLogF(kLogError, "%1%获取客户端地址信息失败,错误原因：%2%", w, error);
  if (channel_->remote_address(remoteAddr, remotePort, &error)) remote = remoteAddr + ":" + std::to_string(remotePort);
  else busLogF(kLogError, "%1%获取服务器地址信息失败,错误原因：%2%", w, error);
  busLogF(kLogInfo, "%1%客户端（%2%）连接服务器（%3%）成功", w, local, remote);

  busLog(kLogInfo, w + "设置套接字选项TCP_NODELAY");
  if (!channel_->set_no_delay(true, &error)) {
    busLogF(kLogError, "%1%设置套接字选项TCP_NODELAY失败,错误原因：%2%", w, error);
    closeSocket();
    KBConnector::instance().reconnect();
    return;
  }
  auto self = std::static_pointer_cast<KBConnection>(shared_from_this());
  if (reader_.open(self, channel_) != 0) {
    busLogF(kLogError, "%1%打开读失败，对象%2%被销毁，错误原因：%3%", w, static_cast<const void*>(this), "closed");
    closeSocket();
    KBConnector::instance().reconnect();
    return;
  }
  busLog(kLogInfo, w + "打开读成功");
  if (writer_.open(self, channel_) != 0) {
    busLogF(kLogError, "%1%打开写失败，对象%2%被销毁，错误原因：%3%", w, static_cast<const void*>(this), "closed");
    closeSocket();
    KBConnector::instance().reconnect();
    return;
  }
  busLog(kLogInfo, w + "打开写成功");
  // The session exists from the start so that the register answer goes through the
  // same frame detector as every later frame; it joins the manager once registered.
  session_ = KBSession::create(handle_, true);
  session_->setClientId(clientId_);
  session_->setConnection(self);
  registering_.store(true);
  postRead();
  if (done_.load()) return;
  sendLoginMsg();
}

void KBConnection::postRead() {
  busLog(kLogDebug, who() + "投递读请求");
  int rc = reader_.read(buffer_.data(), buffer_.size());
  if (rc != 0 && done_.load()) return;  // ended on purpose (fini) meanwhile
  if (rc != 0) {
    busLogF(kLogError, "%1%投递读请求失败,错误原因：%2%", who(), std::strerror(rc));
    // A closed channel: the attempt is over; a fresh one follows unless logging out.
    broken();
  }
}

int KBConnection::sendLoginMsg() {
  ConfigModel config = GlobalCache::instance().configuration();
  return send(msgGenerator::createLoginMsg(config.clientId, config.loginName, config.loginPassword));
}

int KBConnection::sendLogoutMsg() {
  return send(msgGenerator::createLogoutMsg(clientId_));
}

int KBConnection::subscribeAppExitTopic() {
  if (GlobalCache::instance().appExitMode() == 0) return KBUS_OK;
  kbus_requestMsg frame = msgGenerator::createSubscribeMsg(clientId_, kAppExitTopic, false);
  busLogF(kLogInfo, "(-- : %1%)订阅主题'%2%'", clientId_, kAppExitTopic);
  KBReplyMsgGuard::instance().add(frame);
  return send(frame);
}

int KBConnection::send(const kbus_requestMsg& frame) {
  const std::string line = who() + "发送消息：" + frame.toLogString();
  if (frame.getMsgType() == kFrameKeepAlive) busDebugEcho(line);
  else busLog(kLogDebug, line);
  if (!channel_) return KBUS_ERR_NETWORK;
  int rc = writer_.write(frame.toString());
  if (rc == 0) return KBUS_OK;
  if (rc == ENOTCONN || rc == EPIPE || rc == ECONNRESET || rc == ECONNABORTED || rc == ENETDOWN) {
    busLogF(kLogError, "%1%网络连接异常,错误原因：%2%", who(), std::strerror(rc));
    return KBUS_ERR_NETWORK;
  }
  busLogF(kLogError, "%1%发送数据失败,错误原因：%2%", who(), std::strerror(rc));
  closeSocket();
  return KBUS_ERR_SEND;
}

void KBConnection::handle_write_stream(const kbnet::WriteResult& result) {
  if (result.success()) return;
  if (result.error == boost::asio::error::operation_aborted || result.error == boost::asio::error::not_connected)
    return;  // closed on purpose
  busLogF(kLogError, "%1%发送数据失败,错误原因：%2%", who(), result.error.message());
  // The closed socket breaks the pending read, which reports the broken connection.
  closeSocket();
}

void KBConnection::closeSocket() {
  if (channel_) channel_->close();
}

void KBConnection::end() {
  done_.store(true);
  registering_.store(false);
}

bool KBConnection::isClosed() const { return !channel_ || !channel_->is_open(); }

void KBConnection::handle_read_stream(const kbnet::ReadResult& result) {
  busLog(kLogDebug, who() + "接收到一条消息");
  if (done_.load()) return;
  if (!result.success()) {
    broken();
    return;
  }
  session_->setAlive(true);
  if (registering_.load()) {
    onRegisterBytes(result.data, result.bytes_transferred);
    if (done_.load() || registering_.load()) {
      if (!done_.load()) postRead();
      return;
    }
  } else {
    feed(result.data, result.bytes_transferred);
  }
  if (!paused_.load()) postRead();
}

// Appends a chunk to the session's input. What does not fit waits (parked) and no
// further read is posted until the session thread has made room.
void KBConnection::feed(const char* data, std::size_t length) {
  int stored = session_->input().writeSome(data, static_cast<int>(length));
  if (static_cast<std::size_t>(stored) < length) {
    std::lock_guard<std::mutex> lock(parkMutex_);
    parked_.assign(data + stored, length - static_cast<std::size_t>(stored));
    paused_.store(true);
  }
  KBInputStreamNotifier::instance().push(session_);
}

void KBConnection::resumeRead() {
  if (!paused_.load()) return;
  auto self = std::static_pointer_cast<KBConnection>(shared_from_this());
  kbnet::Proactor::instance().post([self] { self->moveParkedBytes(); });
}

// On the I/O thread: moves parked bytes into the freed room; reading resumes once
// all of them are in.
void KBConnection::moveParkedBytes() {
  if (done_.load() || !paused_.load()) return;
  bool all = false;
  {
    std::lock_guard<std::mutex> lock(parkMutex_);
    int stored = session_->input().writeSome(parked_.data(), static_cast<int>(parked_.size()));
    parked_.erase(0, static_cast<std::size_t>(stored));
    all = parked_.empty();
  }
  KBInputStreamNotifier::instance().push(session_);
  if (all) {
    paused_.store(false);
    postRead();
  }
}

void KBConnection::onRegisterBytes(const char* data, std::size_t length) {
  KBInputStream& input = session_->input();
  if (!input.write(data, static_cast<int>(length))) {
    finishAttempt(KBUS_ERR_ACK_FORMAT);
    return;
  }
  kbus_requestMsg answer;
  int detected = detectFrame(input, answer, who());
  if (detected == KBUS_ERR_NO_DATA) return;  // the answer is not complete yet
  registering_.store(false);
  int result = detected == KBUS_OK ? handleLoginAck(*this, answer, kControlTopic) : KBUS_ERR_ACK_FORMAT;
  if (detected != KBUS_OK)
    busLogF(kLogError, "%1%注册反馈消息格式不合法：%2%", who(), std::string(data, length));
  if (result != KBUS_OK) {
    finishAttempt(result);
    return;
  }
  busLog(kLogInfo, who() + "生成一个会话并放入会话管理器");
  GlobalCache& cache = GlobalCache::instance();
  KBConnector::instance().resetBackoff();
  KBSessionManager::instance().add(session_);
  cache.setStatus(2);
  registered_.store(true);
  kbus_callback* cb = cache.callback();
  const std::string w = who();
  std::string id = clientId_;
  // The connection is up whatever the host's callbacks do with the news.
  if (cb) callHost(w, "onConnect", [&] { cb->onConnect(id); });
  std::string address, error;
  uint16_t port = 0;
  if (channel_->remote_address(address, port, &error) && cb)
    callHost(w, "onServerInfo", [&] { cb->onServerInfo(address, port); });
  subscribeAppExitTopic();
  // Frames that came in the same read as the answer stay in the input.
  if (input.size() > 0) KBInputStreamNotifier::instance().push(session_);
}

// A refused or unreadable register answer.
void KBConnection::finishAttempt(int code) {
  done_.store(true);
  registering_.store(false);
  GlobalCache& cache = GlobalCache::instance();
  cache.setStatus(0);
  std::string id = clientId_;
  std::string text = getErrorText(code);
  if (kbus_callback* cb = cache.callback())
    callHost(who(), "onConnectFailure", [&] { cb->onConnectFailure(id, code, text); });
  closeSocket();
  session_->setConnection(nullptr);
  KBConnector::instance().reconnect();
}

void KBConnection::broken() {
  if (done_.exchange(true)) return;
  closeSocket();
  if (session_) session_->setAlive(false);
  busLog(kLogWarn, who() + "网络连接断开");
  GlobalCache& cache = GlobalCache::instance();
  const bool wasRegistering = registering_.exchange(false);
  if (session_) session_->setConnection(nullptr);
  if (registered_.load()) {
    cache.setStatus(0);
    // Let the session thread drain what is left and release the session.
    KBInputStreamNotifier::instance().push(session_);
  }
  if (!cache.isLoggingOut()) {
    std::string id = clientId_;
    std::string text = getErrorText(KBUS_ERR_NETWORK);
    if (kbus_callback* cb = cache.callback()) {
      if (wasRegistering)
        callHost(who(), "onConnectFailure", [&] { cb->onConnectFailure(id, KBUS_ERR_NETWORK, text); });
      else
        callHost(who(), "onConnectBroken", [&] { cb->onConnectBroken(id, KBUS_ERR_NETWORK, text); });
    }
    KBConnector::instance().reconnect();
  }
}

// ---- answer checks ----

int parseCommonAck(const kbus_requestMsg& frame, const std::string& topic) {
  if (frame.getMsgType() != kFrameAnswer || frame.getTopic() != topic) return KBUS_ERR_ACK_FORMAT;
  __CommonMsgAck__ answer;
  return parseAckResult(frame.getMsgBody(), answer);
}

int parseCommonAck(const std::string& text, const std::string& topic) {
  kbus_requestMsg frame;
  if (kbus_requestMsg::toMsg(text, frame) != KBUS_OK) return KBUS_ERR_ACK_FORMAT;
  return parseCommonAck(frame, topic);
}

int handleLoginAck(const KBConnection& connection, const kbus_requestMsg& frame, const std::string& topic) {
  const std::string w = connection.who();
  const int result = parseCommonAck(frame, topic);
  switch (result) {
    case KBUS_OK:
      busLog(kLogInfo, w + "注册成功");
      return KBUS_OK;
    case KBUS_ERR_MSG_FORMAT:
      busLog(kLogError, w + "注册消息格式不合法：" + frame.toLogString());
      return KBUS_ERR_MSG_FORMAT;
    case KBUS_ERR_BAD_CREDENTIALS:
      busLog(kLogError, w + "注册失败，请检查用户名、密码");
      return KBUS_ERR_BAD_CREDENTIALS;
    case KBUS_ERR_EMPTY_CLIENT_ID:
      busLog(kLogError, w + "注册失败，客户端ID不能为空");
      return KBUS_ERR_EMPTY_CLIENT_ID;
    case KBUS_ERR_ACK_FORMAT:
      busLog(kLogError, w + "注册反馈消息格式不合法：" + frame.toLogString());
      return KBUS_ERR_ACK_FORMAT;
    default:
      return KBUS_ERR_MSG_FORMAT;
  }
}

int parseAckResult(const std::string& body, __CommonMsgAck__& answer) {
  if (!answer.ParseFromString(body)) return KBUS_ERR_ACK_FORMAT;
  try {
    return toInt(answer.result());
  } catch (const std::exception&) {
    return KBUS_ERR_ACK_FORMAT;
  }
}

int handleSubscribeAck(const KBSession& session, int code, const std::string& body, const std::string& topic) {
  const std::string w = session.who();
  switch (code) {
    case KBUS_OK:
      busLogF(kLogInfo, "%1%订阅主题'%2%'成功", w, topic);
      return KBUS_OK;
    case KBUS_ERR_MSG_FORMAT:
      busLogF(kLogError, "%1%订阅主题反馈消息格式不合法：%2%", w, utf8ToAnsi(body));
      return KBUS_ERR_MSG_FORMAT;
    case KBUS_ERR_REQUEST:
      busLogF(kLogError, "%1%订阅主题失败：%2%", w, utf8ToAnsi(body));
      return KBUS_ERR_REQUEST;
    default:
      return KBUS_ERR_MSG_FORMAT;
  }
}

int handleUnsubscribeAck(const KBSession& session, int code, const std::string& body, const std::string& topic) {
  const std::string w = session.who();
  if (code == KBUS_OK) {
    busLogF(kLogInfo, "%1%取消订阅主题'%2%'成功", w, topic);
    return KBUS_OK;
  }
  if (code == KBUS_ERR_MSG_FORMAT) busLogF(kLogError, "%1%取消订阅主题反馈消息格式不合法：%2%", w, utf8ToAnsi(body));
  return KBUS_ERR_MSG_FORMAT;
}

}  // namespace KBUS
