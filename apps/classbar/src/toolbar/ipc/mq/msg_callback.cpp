#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <json/json.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "platform/codepage.h"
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

// The state changes before the line is written: whoever reads the line finds the
// bus already down.
void MsgCallback::onConnectFailure(std::string&, int, std::string&) {
  MqClientManager::instance().setDisconnected();
  LOGS_ERROR << "MsgCallback::onConnectFailure()----mq客户端连接失败！" << std::endl;
}

void MsgCallback::onConnectBroken(std::string&, int, std::string&) {
  MqClientManager::instance().setDisconnected();
  LOGS_ERROR << "MsgCallback::onConnectBroken()----mq客户端连接断开！" << std::endl;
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
    onReadBusinessMsg(business.type(), json, business.data());
  } catch (...) {
    LOGS_ERROR << "MsgCallback::onRead()捕获异常！" << std::endl;
  }
  return 0;
}

namespace {

// A text member read as the whole number it starts with (blanks and a sign
// allowed), 0 when it starts with none.
int leadingInt(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

QObject* hub() { return &WndController::instance(); }
QObject* overlay() { return &DrawManager::instance(); }

QString utf8(const Json::Value& v) { return QString::fromStdString(v.asString()); }

void homeTable(const std::string& directive, const Json::Value& json) {
  const Json::Value& arg = json["arg"];
  UserManager& users = UserManager::instance();
  if (directive == "homeUserLoginSuccess" || directive == "homeResponseUserInfo") {
    users.parseUserInfo(json);
  } else if (directive == "homeUserUpdateUserInfo") {
    MqClientManager::instance().sendBusinessMsg(
        "home", "{ \"directives\":\"homeRequestUserInfo\",\"from\":\"Toolbar\"}", kSharedTopic, 1);
  } else if (directive == "homeUserLogoutSuccess") {
    users.setPhaseAndSubject("", "", "", "");
    users.setLoginState(false);
    postValueEvent(overlay(), CLEAR_SCREEN, QString(""), true);
    postPlainEvent(hub(), SUBJECT_CHANGED);
  } else if (directive == "homeUserGetClassSuccess" || directive == "homeResponseUserClass") {
    users.parseClassList(json);
    postPlainEvent(hub(), CLASS_LIST_CHANGED);
  } else if (directive == "homeUserSwitchClassSuccess") {
    users.parseClassList(json);
    postPlainEvent(hub(), SUBJECT_CHANGED);
  } else if (directive == "homeAppNavList") {
    postValueEvent(hub(), UPDATE_LOGO_APP_NAV, utf8(arg["current_nav"]["name"]));
  } else if (directive == "userUpdatePhaseAndSubject" || directive == "userGetPhaseAndSubject") {
    users.setPhaseAndSubject(arg["phaseCode"].asString(),
                             platform::utf8_to_ansi(arg["phaseName"].asString()),
                             arg["subjectCode"].asString(),
                             platform::utf8_to_ansi(arg["subjectName"].asString()));
    postPlainEvent(hub(), LOGIN_STATE_CHANGED);
  } else if (directive == "homeToolbarShow") {
    postValueEvent(hub(), SET_TOOLBAR_STATE, arg["buttom"].asInt(), QString(""));
  }
}

void toolbarTable(const std::string& directive, const Json::Value& json) {
  const Json::Value& arg = json["arg"];
  if (directive == "switchTools") {
    const QString tool = utf8(arg["tool"]);
    int color = 0;
    try {
      color = arg["color"].asInt();
    } catch (...) {
      LOGS_INFO << "MsgCallback-----------onRead()--------switchTools---解析color异常" << std::endl;
    }
    postValueEvent(hub(), SWITCH_TOOLS, tool, color);
  } else if (directive == "getPptInfo" || directive == "doClear") {
    postPlainEvent(hub(), SWITCH_SELECT);
  } else if (directive == "clearScreen") {
    postValueEvent(overlay(), CLEAR_SCREEN, utf8(arg["from"]), false);
  } else if (directive == "setFullscreen") {
    const QString from = utf8(arg["from"]);
    postValueEvent(hub(), SET_FULLSCREEN, from, arg["fullscreen"].asInt());
  } else if (directive == "setToolbarState") {
    const int state = arg["state"].asInt();
    postValueEvent(hub(), SET_TOOLBAR_STATE, state, utf8(arg["uuid"]));
  } else if (directive == "setToolbarVisible") {
    postValueEvent(hub(), SET_TOOLBAR_VISIBLE, arg["visible"].asInt());
  } else if (directive == "omraSetToolbarVisible") {
    postValueEvent(hub(), OMRA_SET_TOOLBAR_VISIBLE, arg["visible"].asInt());
  } else if (directive == "yarvDpiScale") {
    postValueEvent(hub(), OMRA_dpiScale, arg["visible"].asInt());
  } else if (directive == "whiteboardState") {
    postValueEvent(hub(), WHITEBOARD_STATE, arg["state"].asInt());
  } else if (directive == "addImageWindow") {
    const Json::Value& list = arg["windowList"];
    for (Json::Value::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i)
      postValueEvent(hub(), ADD_IMAGE_WINDOW, utf8(list[i]));
  } else if (directive == "ShowAiVideo") {
    WndController::instance().openAiRecording();
  } else if (directive == "SendInteractMsg") {
    const std::string word = json["args"]["type"].asString();
    LOGS_INFO << "MsgCallback::onRead()---SendInteractMsg---type=" << word << std::endl;
    const int type = InteractManager::interactTypeOf(word);
    LOGS_INFO << "MsgCallback::onRead()---SendInteractMsg---command=" << type
              << " (interactions not attached)" << std::endl;
  }
}

void pptAddinTable(const std::string& directive, const Json::Value& json, const std::string& data) {
  if (directive == "pptInfo") {
    WndController::instance().updatePptInfo(data);
    postPlainEvent(hub(), TIMER_CONTROL);
  } else if (directive == "pptClose") {
    postValueEvent(overlay(), CLEAR_SCREEN, QString("ppt"), false);
  } else if (directive == "initCtrlWindows") {
    QCoreApplication::postEvent(hub(), new PptInitEvent(leadingInt(json["arg"]["processid"].asString()), 1));
  }
}

void pollboxTable(const std::string& directive, const Json::Value& json) {
  const Json::Value& arg = json["arg"];
  InteractManager& interact = InteractManager::instance();
  if (directive == "clearComments") {
    postValueEvent(overlay(), CLEAR_SCREEN, QString("pollbox"), false);
  } else if (directive == "moduleEntranceControl") {
    std::set<std::string> shown;
    const Json::Value& list = arg["toolbarShowModule"];
    for (Json::Value::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i)
      shown.insert(list[i].asString());
    auto on = [&](const char* name) { return shown.count(name) > 0; };
    interact.setDraftBoxShow(on("draftBox"));
    interact.setQuizShow(on("classQuiz"));
    interact.setScreenMonitorShow(on("screenMonitor"));
    interact.setScreenBroadcastShow(on("screenBroadcast"));
    interact.setLockScreenControlShow(on("lockScreenControl"));
    interact.setShareShow(on("fullScreenSharePic"));
    interact.setDiscussShow(on("discuss"));
    postPlainEvent(hub(), INTERACT_LAYOUT_CHANGED);
  } else if (directive == "interactionStatus") {
    InteractionStatus status;
    status.mode = arg["mode"].asInt();
    status.status = arg["status"].asInt();
    status.subMode = arg.isMember("subMode") ? arg["subMode"].asInt() : -1;
    interact.setInteractionStatus(status);
  } else if (directive == "interactionBroadcastStatus") {
    interact.setScreenBroadcastState(arg["status"].asInt());
  } else if (directive == "interactionScreenStatus") {
    interact.setLockScreenState(arg["status"].asInt());
  }
}

}  // namespace

void MsgCallback::onReadBusinessMsg(const std::string& typeWord, const Json::Value& json,
                                    const std::string& data) {
  const std::string lower = lowerAscii(typeWord);
  if (lower == "home") {
    homeTable(json["directives"].asString(), json);
  } else if (typeWord == "asarFilePreview") {
    if (json["directives"].asString() == "notifyCloseFile")
      postValueEvent(overlay(), CLEAR_SCREEN, QString("preview"), false);
  } else if (typeWord == "ebook") {
    if (json["directives"].asString() == "focusReady") WndController::instance().openSpotlight(true);
  } else if (lower == "toolbar") {
    toolbarTable(json["directives"].asString(), json);
  } else if (lower == "ppt-addin") {
    pptAddinTable(json["directives"].asString(), json, data);
  } else if (typeWord == "pollbox") {
    pollboxTable(json["directives"].asString(), json);
  }
}

void MsgCallback::onReadCoreServiceMsg(const Json::Value& json) {
  LOGS_INFO << "MsgCallback::onReadCoreServiceMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadCoreServiceMsg()----退出！");
  const std::string directive = json["directives"].asString();
  const Json::Value& arg = json["arg"];
  ClassStatus& status = ClassStatus::instance();
  if (directive == "serviceStatus") {
    ServiceStatus s;
    s.clientMode = arg["clientMode"].asInt();
    s.deviceType = arg["deviceType"].asInt();
    s.teachStatus = arg["teachStatus"].asInt();
    s.pollboxReadyStatus = arg["pollbox"]["readyStatus"].asInt();
    s.pollboxConnectStatus = arg["pollbox"]["connectStatus"].asInt();
    s.pollboxOccupiedStatus = arg["pollbox"]["occupiedStatus"].asInt();
    s.pollboxRequired = arg["pollbox"]["required"].asInt() != 0;
    s.justSinkStatus = arg["justSink"]["status"].asInt();
    s.justSinkIsPaused = arg["justSink"]["isPaused"].asBool();
    s.justSinkRequired = arg["justSink"]["required"].asBool();
    status.setServiceStatus(s);
    postPlainEvent(hub(), SERVICE_STATUS_CHANGED);
  } else if (directive == "inClassSuccess") {
    if (!status.isTeaching()) postValueEvent(hub(), CLASS_STARTED, true);
  } else if (directive == "finishClassSuccess" || directive == "inClassError") {
    postValueEvent(hub(), CLASS_STARTED, false);
  } else if (directive == "inClassLock") {
    status.setTeachState(2);
  } else if (directive == "freezeScreenSuccess") {
    status.setFreezeState(0);
  } else if (directive == "unfreezeScreenSuccess") {
    status.setFreezeState(1);
  }
}

void MsgCallback::onReadPlainMsg(const Json::Value& json) {
  LOGS_INFO << "MsgCallback::onReadPlainMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadPlainMsg()----退出！");
  if (lowerAscii(json["msgType"].asString()) != "ppt") return;
  const std::string directive = json["directives"].asString();
  const Json::Value& arg = json["arg"];
  if (directive == "goto") {
    const int page = leadingInt(arg["pageIndex"].asString());
    postValueEvent(overlay(), GOTO_PAGE, page, utf8(arg["from"]));
  } else if (directive == "clear") {
    postValueEvent(overlay(), CLEAR_SCREEN, QString("screenClass"), false);
  }
}
