#include "slidehud/zmq_manager.h"

#include "slidehud/json11.h"
#include "slidehud/overlay_log.h"

#include "platform/codepage.h"

#include <zmq.h>

#include <thread>

ZmqManager::ZmqManager() {
  listener_.messageSignal.connect([this](char* data, int length) { onReceive(data, length); });
  listener_.eventSignal.connect([this](unsigned short event) { onMonitorEvent(event); });
  sender_.eventSignal.connect([this](unsigned short event) { onMonitorEvent(event); });
}

ZmqManager::~ZmqManager() { stop(); }

void ZmqManager::setPorts(unsigned short listenPort, unsigned short sendPort) {
  listenPort_ = listenPort;
  sendPort_ = sendPort;
}

bool ZmqManager::start() {
  listener_.setPort(listenPort_);
  sender_.setPort(sendPort_);
  try {
    return listener_.start() && sender_.start();
  } catch (const std::exception&) {
    return false;
  }
}

void ZmqManager::send(std::string text) { sender_.send(text); }

void ZmqManager::requestStop() { listener_.requestStop(); }

void ZmqManager::stop() {
  sender_.stop();
  listener_.stop();
}

void ZmqManager::onMonitorEvent(unsigned short event) {
  if (event == ZMQ_EVENT_DISCONNECTED) powerpntClose();
}

void ZmqManager::onReceive(char* data, int length) {
  const std::string text = platform::utf8_to_ansi(std::string(data, static_cast<size_t>(length)));
  OverlayLog& log = OverlayLog::instance();
  log.debug("收到ZMQ消息", std::this_thread::get_id(), text);

  std::string err;
  const json11::Json message = json11::Json::parse(text, err);
  if (!err.empty()) {
    log.error("JSON解析出错", err);
    return;
  }
  // Every member a word needs is read before its signal is emitted, so a word with a
  // malformed member (a digit string without digits) emits nothing.
  try {
    const std::string word = message["cmdLine"].string_value();
    const json11::Json body = message["data"];
    if (word == "presentShow") {
      const bool loginFinish = body["loginFinish"].bool_value();
      RECT rect;
      rect.left = std::stoi(body["slideShowLeft"].string_value());
      rect.top = std::stoi(body["slideShowTop"].string_value());
      rect.right = std::stoi(body["slideShowRight"].string_value());
      rect.bottom = std::stoi(body["slideShowBottom"].string_value());
      const double dpix = std::stoi(body["dpix"].string_value()) / 96.0;
      const double dpiy = std::stoi(body["dpiy"].string_value()) / 96.0;
      log.info("dpix = ", dpix, ",dpiy = ", dpiy, ",left=", rect.left, "top=", rect.top, "right=", rect.right,
               "bottom=", rect.bottom);
      const int pageSize = std::stoi(body["pageSize"].string_value());
      const int currentIndex = std::stoi(body["currentIndex"].string_value());
      presentShow(currentIndex, pageSize, rect, dpix, dpiy, loginFinish);
    } else if (word == "presentEnd") {
      presentEnd();
    } else if (word == "activeGoPage") {
      activeGoPage(body["pageIndex"].int_value());
    } else if (word == "GenerateBase64Prev") {
      const int times = std::stoi(body["times"].string_value());
      GenerateBase64Prev(times, body["base64"].string_value());
    } else if (word == "powerpntClose") {
      powerpntClose();
    } else if (word == "setSlidehudFinish") {
      setSlidehudFinish();
    } else if (word == "ResGoBackHwnd") {
      ResGoBackHwnd();
    } else if (word == "ResPageCtlHwnd") {
      ResPageCtlHwnd();
    } else if (word == "toolbarHeightChange") {
      toolbarHeightChange(body["height"].int_value(), body["fullHeight"].int_value());
    }
  } catch (...) {
    // A malformed word is dropped, as is a failure in a handler.
  }
}
