#include <QEvent>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/interact_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"

InteractEventFilter::~InteractEventFilter() = default;
SpotlightEventFilter::~SpotlightEventFilter() = default;

namespace {

struct InteractButton {
  const char* cid;
  const char* altCid;   // the full layout's twin, or nullptr
  const char* usageId;  // reported here before the command, or nullptr
  int type;
};

// In the order the commands are tested.
const InteractButton kButtons[] = {
    {"btnNameList", "btnNameList_ex", "0000002F", 7},
    {"btnRandom", "btnRandom_ex", "00000084", 5},
    {"btnPk", "btnPk_ex", "000000CA", 6},
    {"btnAll", nullptr, nullptr, 0},
    {"btnGroup", nullptr, nullptr, 1},
    {"btnQuick", nullptr, nullptr, 3},
    {"btnDiscuss", nullptr, nullptr, 4},
    {"btnVote", nullptr, nullptr, 2},
    {"btnShare", nullptr, nullptr, 10},
    {"btnDraft", nullptr, nullptr, 9},
    {"btnReport", nullptr, nullptr, 8},
    {"btnLock", nullptr, nullptr, 11},
    {"btnUnLock", nullptr, nullptr, 12},
    {"btnBeginBoardcasting", nullptr, nullptr, 13},
    {"btnEndBoardcasting", nullptr, nullptr, 14},
    {"btnMonitoring", nullptr, nullptr, 15},
};

}  // namespace

bool InteractEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  const QString& cid = static_cast<QmlEvent*>(event)->cid;
  WndController& hub = WndController::instance();
  if (cid == "btnMarkSwitch") {
    if (!ClassStatus::instance().isTeaching()) {
      hub.showConfirm("mark", "您当前未开始上课，互动相关功能暂不可用。");
      return false;
    }
    ConfigManager::instance().toggleInteractMark();
  } else {
    for (const InteractButton& b : kButtons) {
      if (cid != b.cid && !(b.altCid && cid == b.altCid)) continue;
      if (b.usageId) MqClientManager::instance().sendDataCollect(b.usageId, kToolbarModuleId, "");
      InteractManager::instance().sendInteractMsg(b.type, "");
      break;
    }
  }
  hub.switchTools("select");
  return false;
}

bool SpotlightEventFilter::event(QEvent* event) { return event->type() == eventType(QML_EVENT); }
