// The client's dispatch of received frames: answers, online-user lists, presence
// notices, application frames and the application-exit notice, with bodies from the
// fuzzer. Input: one byte of application-exit mode, one byte choosing the frame type,
// one byte choosing the topic, then the body. The dispatched session has no
// connection, so nothing is written anywhere.
#include "kbus/client/bus_log.h"
#include "kbus/client/dispatcher.h"
#include "kbus/client/error_codes.h"
#include "kbus/client/global_cache.h"
#include "kbus/client/kbus_client.h"
#include "kbus/client/reply_guard.h"
#include "kbus/client/session.h"
#include "kbus/fuzz/fuzz_target.h"

#include <memory>
#include <string>

namespace {

// Takes every event; an application-exit notice must not end the process here.
class QuietCallback : public KBUS::kbus_callback {
 public:
  void onAppExit(int) override {}
};

struct Setup {
  Setup() {
    KBUS::setBusLogThreshold(0);
    config.clientId = "client-1";
    config.appExitMode = 1;
    KBUS::GlobalCache::instance().setConfiguration(config);
    KBUS::GlobalCache::instance().setCallback(&callback);
    session = KBUS::KBSession::create(7, true);
  }
  KBUS::ConfigModel config;
  QuietCallback callback;
  std::shared_ptr<KBUS::KBSession> session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup();
  if (size < 3) return 0;
  static const int types[] = {1000, 1005, 1006, 100, 999, 1, 9, 1001};
  static const char* const topics[] = {"T000", "HeartbeatTopic", "SERVICE_PM_TOPIC", "news"};

  KBUS::ConfigModel config = setup->config;
  config.appExitMode = data[0] % 5;
  KBUS::GlobalCache::instance().setConfiguration(config);
  const int type = types[data[1] % 8];
  const int reply = (data[1] >> 3) & 1;
  const std::string topic = topics[data[2] % 4];
  const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);

  KBUS::kbus_requestMsg frame(type, topic, body, reply, 0, KBUS::kProtocolProtobuf);
  KBUS::dispatchMsg(*setup->session, frame);
  KBUS::GlobalCache::instance().setLogoutFlag(false);
  return 0;
}
