#include "apps/spotlight/src/spotlight/mq/ipc_msg_handler.h"

#include <cstdlib>

#include "apps/spotlight/src/spotlight/focus_messages.h"
#include "apps/spotlight/src/spotlight/mq/bus_words.h"
#include "apps/spotlight/src/spotlight/mq/order_decoder.h"
#include "common/json/cm_json.h"
#include "kbus/client/error_codes.h"
#include "logging/log_stream.h"
#include "platform/codepage.h"
#include "platform/debug_sink.h"
#include "platform/paths.h"
#include "proto/kbusMsg.pb.h"

namespace spotlight {

const std::pair<const char*, bool> IPCMsgHandler::kTopics[3] = {
    {kOwnTopic, false},
    {"persistentInteractiveDeviceType", true},
    {"spotlight-bussiness-persistent", true},
};

const char* const IPCMsgHandler::kRetainedTopics[2] = {
    "persistentInteractiveDeviceType",
    "spotlight-bussiness-persistent",
};

namespace {

constexpr const char* kProtocol = "0201";
constexpr int64_t kSlowHandlingMs = 1000;
// Texts from the bus are logged printable and cut at this length.
constexpr size_t kLoggedDataMax = 4096;

std::string logged(const std::string& text) { return cmjson::printable(text, kLoggedDataMax); }

}  // namespace

IPCMsgHandler& IPCMsgHandler::instance() {
  static IPCMsgHandler handler;
  return handler;
}

IPCMsgHandler::IPCMsgHandler() = default;

IPCMsgHandler::~IPCMsgHandler() { fini(); }

std::string IPCMsgHandler::defaultConfigPath() {
  return platform::program_dir() + "/config/config2.xml";
}

void IPCMsgHandler::init(const std::string& configPath) {
  fini();
  client_ = std::make_unique<KBUS::kbus_client>(configPath, this);
  client_->init();
  if (afterInit_) afterInit_();
  const int code = client_->login();
  if (code != 0) platform::debug_output(busErrorText(code));
}

void IPCMsgHandler::fini() {
  if (!client_) return;
  client_->fini();
  client_.reset();
  connected_.store(false);
}

void IPCMsgHandler::setClock(const platform::Clock* clock) { clock_.store(clock); }

// ---- start-up ----

void IPCMsgHandler::setWindow(platform::MessageTarget* window, const std::string& commandLine) {
  window_.store(window);
  if (commandLine.empty()) return;
  StartupArgs args;
  parseCommandLine(commandLine, args);
  applyStartupArgs(args);
}

void IPCMsgHandler::parseCommandLine(const std::string& text, StartupArgs& args) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(start, end - start);
    start = end + 1;
    if (token.compare(0, 2, "--") != 0) continue;
    const size_t eq = token.find('=');
    if (eq == std::string::npos) {
      args[token.substr(2)] = token.substr(0, 1);
    } else {
      args[token.substr(2, eq - 2)] = token.substr(eq + 1, 1);
    }
  }
}

void IPCMsgHandler::applyStartupArgs(const StartupArgs& args) {
  static const std::map<std::string, uint32_t> kSwitches = {
      {"eBook", kMsgShow},
      {"firstUse", kMsgFirstUse},
      {"inClass", kMsgClassState},
      {"interact", kMsgInteractEntrance},
      {"login", kMsgLoginState},
  };
  for (const auto& [name, value] : args) {
    const auto known = kSwitches.find(name);
    if (known == kSwitches.end()) continue;
    deliver(known->second, static_cast<uintptr_t>(std::atoi(value.c_str())), "命令行");
  }
}

void IPCMsgHandler::deliver(uint32_t msg, uintptr_t wparam, const char* what) {
  platform::MessageTarget* window = window_.load();
  if (!window) {
    LOGS_INFO << "IPCMsgHandler::deliver()----窗口未就绪, 丢弃" << what << "消息: msg=" << msg
              << ", wParam=" << wparam << std::endl;
    return;
  }
  window->send(msg, wparam, 0);
}

// ---- sending ----

void IPCMsgHandler::fillMsgHead(KBUS::MsgHead& head) {
  head.set_msgtype("0064");
  head.set_sourceid("spotlight");
  head.set_destid("unknow");
  head.set_timestamp("");
  head.set_checksum("");
}

std::string IPCMsgHandler::businessMsg(const std::string& type, const std::string& data) {
  KBUS::BusinessMsg msg;
  auto* head = new KBUS::MsgHead;
  fillMsgHead(*head);
  msg.set_allocated_msghead(head);
  msg.set_type(type);
  msg.set_data(data);
  std::string body;
  msg.SerializeToString(&body);
  return body;
}

void IPCMsgHandler::publish(const std::string& body, const std::string& topic, int reply) {
  if (!client_ || !connected_.load()) return;
  client_->publish(KBUS::kbus_requestMsg(kBusinessFrameType, topic, body, reply, 0, kProtocol),
                   0x7fffffff);
}

void IPCMsgHandler::sendToolbarDirective(int code) {
  const std::string data = toolbarDirectiveData(code);
  if (data.empty()) return;
  publish(businessMsg("toolbar", data), kOwnTopic, 0);
}

void IPCMsgHandler::datacollect(const std::string& eventid, const std::string& oid) {
  publish(businessMsg("datacollect", usageEventData(eventid, oid)), kUsageTopic, 0);
}

void IPCMsgHandler::sendBusinessMsg(const std::string& type, const std::string& data) {
  publish(businessMsg(type, data), kSharedTopic, 0);
}

void IPCMsgHandler::insertImageToBoard(const std::string& path, int left, int top, int width,
                                       int height) {
  publish(businessMsg("execjs", insertImageData(platform::ansi_to_utf8(path), left, top, width,
                                                height)),
          kBoardPageTopic, 1);
}

void IPCMsgHandler::sendQuestion(const std::string& wtype, const std::string& picPath,
                                 const std::string& extra) {
  publish(businessMsg("toolbar", questionData(wtype, platform::ansi_to_utf8(picPath), extra)),
          kSharedTopic, 0);
}

void IPCMsgHandler::sharePicture(const std::string& picPath) {
  publish(businessMsg("toolbar", sharePictureData(platform::ansi_to_utf8(picPath))), kSharedTopic,
          0);
}

// ---- bus events ----

void IPCMsgHandler::onConnect(std::string&) {
  connected_.store(true);
  LOGS_INFO << "IPCMsgHandler::onConnect()----mq客户端已连接！" << std::endl;
  if (!client_) return;
  for (const auto& topic : kTopics) client_->subscribe(topic.first, topic.second);
  for (const char* topic : kRetainedTopics) client_->getPersistentTopicMsgs(topic);
}

void IPCMsgHandler::onConnectFailure(std::string&, int, std::string&) { connected_.store(false); }

void IPCMsgHandler::onConnectBroken(std::string&, int, std::string&) { connected_.store(false); }

void IPCMsgHandler::onAppExit(int code) {
  LOGS_INFO << "IPCMsgHandler::onAppExit()----收到退出通知, code=" << code << std::endl;
}

int IPCMsgHandler::onRead(const KBUS::kbus_requestMsg& msg) {
  try {
    if (msg.getMsgType() != kBusinessFrameType) return 0;
    const platform::Clock* clock = clock_.load();
    if (!clock) clock = &platform::system_monotonic_clock();
    const int64_t start = clock->now_ms();
    const DecodedMessage decoded = decodeFrame(msg.getMsgType(), msg.getMsgBody());
    LOGS_INFO << "Spotlight----MQ_MSG_CALLBACK: Type=" << logged(decoded.type)
              << ", Data=" << logged(decoded.data) << std::endl;
    if (!decoded.fault.empty()) {
      LOGS_INFO << "IPCMsgHandler::onRead()----"
                << cmjson::refusalLine(msg.getTopic(), decoded.type, decoded.directive, decoded.fault)
                << std::endl;
    }
    for (const WindowOrder& order : decoded.orders) deliver(order.msg, order.wparam, "总线");
    if (clock->now_ms() - start > kSlowHandlingMs) {
      LOGS_INFO << "MsgCallback::onRead()----执行超过1秒，msg: " << logged(decoded.data)
                << std::endl;
    }
  } catch (const std::exception& e) {
    LOGS_INFO << "IPCMsgHandler::onRead()----捕获异常: " << e.what() << std::endl;
  } catch (...) {
    LOGS_INFO << "IPCMsgHandler::onRead()----捕获异常！" << std::endl;
  }
  return 0;
}

std::string busErrorText(int code) { return KBUS::getErrorText(code); }

}  // namespace spotlight
