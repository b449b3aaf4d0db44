#include "apps/classbar/src/toolbar/wnd/ppt_wnd_controller.h"

#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"

namespace {
constexpr const char* kPptBarTopic = "pptbar-bussiness-0";
}

void PptWndController::createWindows(std::uint64_t drawWindowId) {
  MqClientManager::instance().sendBusinessMsg(
      "toolbar",
      fillJsonTemplate("{\"directives\":\"createWindows\",\"arg\":{\"hwnd\":%1}}",
                       {static_cast<long long>(drawWindowId)}),
      kPptBarTopic, 1);
}

void PptWndController::showWindows(bool show) {
  MqClientManager::instance().sendBusinessMsg(
      "toolbar",
      show ? "{\"directives\":\"showAllWindows\",\"arg\":{}}"
           : "{\"directives\":\"hideAllWindows\",\"arg\":{}}",
      kPptBarTopic, 1);
}
