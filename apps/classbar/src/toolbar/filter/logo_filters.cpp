#include <QCoreApplication>
#include <QEvent>

#include <string>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/filter_support.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/clock.h"

LogoEventFilter::LogoEventFilter() : clock_(&platform::system_monotonic_clock()) {}
LogoEventFilter::~LogoEventFilter() = default;
MainWindowEventFilter::~MainWindowEventFilter() = default;

void LogoEventFilter::setClock(const platform::Clock* clock) {
  clock_ = clock ? clock : &platform::system_monotonic_clock();
}

namespace {

using filter_support::publish;
using filter_support::usage;

constexpr const char* kCoreServiceTopic = "core-service";
constexpr const char* kAssistantTopic = "tivra-bussiness-0";
constexpr const char* kCollapseBoard = "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}";
constexpr long long kFreezeIntervalMs = 2000;

void toCoreService(const std::string& data) {
  MqClientManager::instance().sendBusinessMsg("coreService", data, kCoreServiceTopic, 1);
}

// Starts the class when none runs (the state shows "connecting" at once), else ends
// it; the core service's answer changes the state further.
void startOrEndClass() {
  std::string word = "endClass";
  if (!ClassStatus::instance().isTeaching()) {
    word = "startClass";
    ClassStatus::instance().setTeachState(2);
  }
  const UserInfo user = UserManager::instance().loginUserInfo();
  toCoreService(fillJsonTemplate(
      "{\"directives\":\"%1\",\"arg\":{\"loginName\":\"%2\",\"userName\":\"%3\"}}",
      {word, user.loginName, user.name}));
}

void switchClass(const QString& key) {
  ClassInfo info;
  const bool found = !key.isEmpty() && UserManager::instance().getClassInfo(info, key);
  if (found) {
    publish("SwitchClass", fillJsonTemplate("{\"classid\":\"%1\",\"subjectcode\":\"%2\"}",
                                            {info.classId, info.subjectCode}));
    UserManager::instance().setCurrentClassId(key);
  }
  const std::string classId = found ? info.classId.toStdString() : std::string();
  MqClientManager::instance().sendDataCollectJson(
      fillJsonTemplate("{\"type\":\"common\",\"data\":{\"classId\":\"%1\"}}", {classId}));
  usage("00000013", classId);
}

// The interaction window's mode goes into the message bare; anything but a number
// would break the JSON and is refused.
void showInteraction(const QString& cid, const QString& data) {
  const std::string mode = data.toStdString();
  if (!isJsonNumber(mode)) {
    LOGS_ERROR << "LogoEventFilter::event()----" << cid.toStdString()
               << " mode is not a number: " << mode << std::endl;
    return;
  }
  publish("toolbar",
          fillJsonTemplate("{\"directives\":\"showInteractionWindow\",\"arg\":{\"mode\":%1}}",
                           {JsonArg::raw(mode)}));
}

}  // namespace

bool LogoEventFilter::freeze() {
  if (ClassStatus::instance().freezeState() != 1) {
    toCoreService("{\"directives\":\"unfreezeScreen\",\"arg\":{}}");
    return true;
  }
  const long long now = clock_->now_ms();
  if (freezeSent_ && now - lastFreezeMs_ < kFreezeIntervalMs) return false;
  freezeSent_ = true;
  lastFreezeMs_ = now;
  toCoreService("{\"directives\":\"freezeScreen\",\"arg\":{}}");
  usage("0000008B");
  return true;
}

bool LogoEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  const QString& cid = e->cid;
  WndController& hub = WndController::instance();
  bool collapse = false;
  if (cid == "btnvmqa") {
    MqClientManager::instance().sendBusinessMsg("ActiveTIVRAWindow", "{}", kAssistantTopic, 0);
    usage("0000008C");
  } else if (cid == "btnskzs") {
    usage("00000087");
    publish("ActiveDlgSKZS", "{}");
  } else if (cid == "btnQuit") {
    publish("ActiveDlgExit", "{}");
  } else if (cid == "userInfo") {
    usage("00000085");
    publish("ActiveUserInfo", "{}");
  } else if (cid == "btnClass") {
    startOrEndClass();
  } else if (cid == "btnFreeze") {
    if (!freeze()) return false;
  } else if (cid == "btnHome") {
    usage("00000017");
    publish("ActiveTeaching", "{}");
    collapse = true;
  } else if (cid == "btnPan") {
    publish("ActivePan", "{}");
    collapse = true;
  } else if (cid == "btnHomework") {
    usage("00000019");
    publish("ActiveHomeWork", "{}");
    collapse = true;
  } else if (cid == "btnLessonPrepare") {
    usage("00000018");
    publish("ActiveLessonPrepare", "{}");
  } else if (cid == "btnPractice") {
    usage("0000001C");
    publish("ActivePractice", "{}");
  } else if (cid == "btnData") {
    usage("0000001B");
    publish("ActiveDataStatistics", "{}");
  } else if (cid == "btnEBook") {
    usage("00000014");
    publish("OpenEBook", "{}");
  } else if (cid == "btnWhiteboard") {
    usage("00000015");
    publish("AIboard", "{\"directives\":\"openWhiteboard\"}");
    collapse = true;
  } else if (cid == "btnDesktop") {
    usage("00000016");
    hub.gotoDesktop(true);
    collapse = true;
  } else if (cid == "PPT") {
    usage("0000008D");
    hub.onPptIconClick(e->data);
    collapse = true;
  } else if (cid == "btnInteract" || cid == "btnInteract_ex") {
    showInteraction(cid, e->data);
  } else if (cid == "classInfo") {
    switchClass(e->data);
  }
  if (collapse) publish("toolbar", kCollapseBoard);
  hub.switchTools("select");
  return false;
}

bool MainWindowEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  const QString& cid = e->cid;
  DrawManager& draw = DrawManager::instance();
  const auto number = [&] {
    bool ok = false;
    const int v = e->data.toInt(&ok);
    return ok ? v : 0;
  };
  if (cid == "btnLogo") {
    usage("00000020");
  } else if (cid == "btnSelect") {
    draw.setDrawMode(0);
    usage("0000000A");
  } else if (cid == "btnPen") {
    draw.setDrawMode(1);
    usage("0000000B", filter_support::penOid(WndController::instance().penEraserStateCopy()));
  } else if (cid == "btnEraser") {
    draw.setDrawMode(2);
    usage("0000000C", std::to_string(WndController::instance().penEraserStateCopy().eraserIndex));
  } else if (cid == "btnInteract") {
    usage("0000000E");
  } else if (cid == "btnSubject") {
  } else if (cid == "btnMore") {
    usage("0000000F");
  } else if (cid == "move") {
    usage("000000CD");
  } else if (cid == "state") {
    usage("000000CE");
    if (number() != 0) publish("toolbar", kCollapseBoard);
  } else if (cid == "onVisibilityChanged") {
    postValueEvent(&WndController::instance(), SET_OWNER_WINDOW, number() == 1);
  }
  return false;
}
