#include "slidehud/zmq_manager.h"

#include "slidehud/addin_words.h"
#include "slidehud/overlay_log.h"

#include "common/json/cm_json.h"

#include "platform/codepage.h"

#include <zmq.h>

#include <thread>

namespace {
// How much of a received message its log line shows.
constexpr std::size_t kLoggedExcerptBytes = 256;
}  // namespace

ZmqManager::ZmqManager() {
  listener_.messageSignal.connect([this](char* data, int length) { onReceive(data, length); });
  listener_.eventSignal.connect([this](unsigned short event) { onListenerEvent(event); });
  sender_.eventSignal.connect([this](unsigned short event) { onSenderEvent(event); });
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

void ZmqManager::onSenderEvent(unsigned short event) {
  if (event == ZMQ_EVENT_DISCONNECTED) powerpntClose();
}

void ZmqManager::onListenerEvent(unsigned short event) {
  if (event != ZMQ_EVENT_DISCONNECTED) return;
  OverlayLog::instance().error("add-in link: a connection to the overlay dropped (a message longer than " +
                               std::to_string(slidehud::kMaxWordBytes) +
                               " bytes, refused unread, or a sender that closed)");
}

void ZmqManager::onReceive(char* data, int length) {
  OverlayLog& log = OverlayLog::instance();
  const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (size > slidehud::kMaxWordBytes) {
    slidehud::AddinWord tooLong;
    tooLong.fault = "a message of " + std::to_string(size) + " bytes, longer than " +
                    std::to_string(slidehud::kMaxWordBytes);
    log.error(slidehud::refusalText(tooLong));
    return;
  }
  const std::string text = platform::utf8_to_ansi(std::string(data, size));
  // An excerpt and the length: a flood of long messages must not grow the log by
  // their whole text (control bytes written out take four characters each).
  log.debug("收到ZMQ消息", std::this_thread::get_id(), cmjson::printable(text, kLoggedExcerptBytes),
            std::to_string(size) + " bytes");

  // Every member is read and checked before a signal is emitted.
  const std::int64_t screen = screenSize_;
  const slidehud::AddinWord w =
      slidehud::decodeAddinWord(text, static_cast<int>(screen >> 32), static_cast<int>(screen & 0xffffffff));
  try {
    switch (w.kind) {
      case slidehud::AddinWord::NotJson:
        log.error("JSON解析出错", w.fault);
        break;
      case slidehud::AddinWord::Refused:
        log.error(slidehud::refusalText(w));
        break;
      case slidehud::AddinWord::PresentShow:
        log.info("dpix = ", w.dpix, ",dpiy = ", w.dpiy, ",left=", w.rect.left, "top=", w.rect.top,
                 "right=", w.rect.right, "bottom=", w.rect.bottom);
        presentShow(w.currentIndex, w.pageSize, w.rect, w.dpix, w.dpiy, w.loginFinish);
        break;
      case slidehud::AddinWord::PresentEnd:
        presentEnd();
        break;
      case slidehud::AddinWord::ActiveGoPage:
        activeGoPage(w.page);
        break;
      case slidehud::AddinWord::GenerateBase64Prev:
        GenerateBase64Prev(w.page, w.path);
        break;
      case slidehud::AddinWord::PowerpntClose:
        powerpntClose();
        break;
      case slidehud::AddinWord::SetSlidehudFinish:
        setSlidehudFinish();
        break;
      case slidehud::AddinWord::ResGoBackHwnd:
        ResGoBackHwnd();
        break;
      case slidehud::AddinWord::ResPageCtlHwnd:
        ResPageCtlHwnd();
        break;
      case slidehud::AddinWord::ToolbarHeightChange:
        toolbarHeightChange(w.height, w.fullHeight);
        break;
    }
  } catch (const std::exception& e) {
    log.error("handler of", w.word, "failed", e.what());
  } catch (...) {
    log.error("handler of", w.word, "failed");
  }
}
