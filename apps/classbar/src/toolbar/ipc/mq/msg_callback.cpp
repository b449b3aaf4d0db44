#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <json/json.h>

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "logging/log_stream.h"
#include "proto/kbusMsg.pb.h"

const std::pair<const char*, bool> MsgCallback::kTopics[8] = {
    {"shared-bussiness-0", false},
    {"spotlight-bussiness0", false},
    {"pptaddin-bussiness-0", false},
    {"pptaddin-bussiness-1", true},
    {"toolbar-display-status", true},
    {"core-service-persistent", true},
    {"pollbox-service-persistent", true},
    {"persistentInteractiveDeviceType", true},
};

const char* const MsgCallback::kRetainedTopics[4] = {
    "core-service-persistent",
    "pptaddin-bussiness-1",
    "persistentInteractiveDeviceType",
    "pollbox-service-persistent",
};

namespace {

// Logs the leaving line however the handling ends.
class LeaveLine {
 public:
  explicit LeaveLine(const char* text) : text_(text) {}
  ~LeaveLine() { LOGS_INFO << text_ << std::endl; }

 private:
  const char* text_;
};

// Reads a JSON text as jsoncpp's default reader does (comments allowed, text after
// the value ignored); a failure leaves what was read so far.
Json::Value parseJson(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  reader.parse(text, value);
  return value;
}

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

MsgCallback::MsgCallback() = default;
MsgCallback::~MsgCallback() = default;

bool MsgCallback::connected() const { return MqClientManager::instance().isConnected(); }

void MsgCallback::onConnect(std::string&) {
  LOGS_INFO << "MsgCallback::onConnect()----mq客户端已连接！" << std::endl;
  if (client_) {
    for (const auto& topic : kTopics) client_->subscribe(topic.first, topic.second);
    for (const char* topic : kRetainedTopics) client_->getPersistentTopicMsgs(topic);
  }
  MqClientManager& mq = MqClientManager::instance();
  mq.sendBusinessMsg("home", "{ \"directives\":\"homeRequestUserInfo\",\"from\":\"Toolbar\"}",
                     kSharedTopic, 1);
  mq.sendBusinessMsg("home", "{ \"directives\":\"homeRequestUserClass\",\"from\":\"Toolbar\"}",
                     kSharedTopic, 1);
  mq.sendBusinessMsg("toolbar", "{\"directives\":\"getPptInfo\"}", "pptaddin-bussiness-1", 1);
  mq.flushPending();
}

void MsgCallback::onConnectFailure(std::string&, int, std::string&) {
  LOGS_ERROR << "MsgCallback::onConnectFailure()----mq客户端连接失败！" << std::endl;
  MqClientManager::instance().setDisconnected();
}

void MsgCallback::onConnectBroken(std::string&, int, std::string&) {
  LOGS_ERROR << "MsgCallback::onConnectBroken()----mq客户端连接断开！" << std::endl;
  MqClientManager::instance().setDisconnected();
}

void MsgCallback::onAppExit(int) {
  LOGS_INFO << "MsgCallback::onAppExit()----收到退出请求！" << std::endl;
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int MsgCallback::onRead(const KBUS::kbus_requestMsg& msg) {
  LOGS_INFO << "MsgCallback::onRead()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onRead()----退出！");
  try {
    if (msg.getMsgType() != 100) return 0;
    const std::string body = msg.getMsgBody();
    if (msg.getProtocol() == "0101") {
      onReadPlainMsg(parseJson(body));
      return 0;
    }
    KBUS::BusinessMsg business;
    business.ParseFromString(body);  // a partial parse leaves the rest empty
    const std::string topic = msg.getTopic();
    if (topic == "core-service-persistent" || topic == "core-service") {
      onReadCoreServiceMsg(parseJson(business.data()));
      return 0;
    }
    const Json::Value json = parseJson(business.data());
    LOGS_INFO << "MsgCallback::onRead()----Handle Msg:Type=" << business.type()
              << ",Data=" << business.data() << std::endl;
    onReadBusinessMsg(business.type(), json);
  } catch (...) {
    LOGS_ERROR << "MsgCallback::onRead()捕获异常！" << std::endl;
  }
  return 0;
}

void MsgCallback::onReadBusinessMsg(const std::string& typeWord, const Json::Value& json) {
  const std::string lower = lowerAscii(typeWord);
  const std::string directive = json["directives"].asString();
  (void)directive;
  if (lower == "home") {
  } else if (typeWord == "asarFilePreview") {
  } else if (typeWord == "ebook") {
  } else if (lower == "toolbar") {
  } else if (lower == "ppt-addin") {
  } else if (typeWord == "pollbox") {
  }
}

void MsgCallback::onReadCoreServiceMsg(const Json::Value& json) {
  LOGS_INFO << "MsgCallback::onReadCoreServiceMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadCoreServiceMsg()----退出！");
  const std::string directive = json["directives"].asString();
  (void)directive;
}

void MsgCallback::onReadPlainMsg(const Json::Value& json) {
  LOGS_INFO << "MsgCallback::onReadPlainMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadPlainMsg()----退出！");
  if (lowerAscii(json["msgType"].asString()) != "ppt") return;
}
