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
#include "common/json/cm_json.h"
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
  std::string topic;
  std::string typeWord;
  try {
    if (msg.getMsgType() != 100) return 0;
    topic = msg.getTopic();
    const std::string body = msg.getMsgBody();
    if (msg.getProtocol() == "0101") {
      dispatchPlain(topic, body);
      return 0;
    }
    KBUS::BusinessMsg business;
    if (!business.ParsePartialFromString(body)) {  // a missing head is no fault
      refuse(topic, "", "", "not an application message");
      return 0;
    }
    typeWord = business.type();
    if (topic == "core-service-persistent" || topic == "core-service") {
      dispatchCoreService(topic, typeWord, business.data());
      return 0;
    }
    LOGS_INFO << "MsgCallback::onRead()----Handle Msg:Type=" << typeWord
              << ",Data=" << cmjson::printable(business.data(), 4096) << std::endl;
    dispatchBusiness(topic, typeWord, business.data());
  } catch (const std::exception& e) {
    LOGS_ERROR << "MsgCallback::onRead()捕获异常！" << std::endl;
    refuse(topic, typeWord, "", std::string("handler failed: ") + e.what());
  } catch (...) {
    LOGS_ERROR << "MsgCallback::onRead()捕获异常！" << std::endl;
    refuse(topic, typeWord, "", "handler failed");
  }
  return 0;
}

void MsgCallback::refuse(const std::string& topic, const std::string& typeWord, const std::string& directive,
                         const std::string& fault) {
  LOGS_ERROR << cmjson::refusalLine(topic, typeWord, directive, fault) << std::endl;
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

using cmjson::Fields;
using cmjson::Need;

// Bounds of what the toolbar's peers send: names, keys and codes are short, user
// and class texts moderate; page numbers of a slide show (every number names a
// page the overlay makes, so the bound also bounds what a stream of page words
// can make); lists of image windows, modules, classes and presentations.
constexpr std::size_t kWord = 256;
constexpr std::size_t kText = 4096;
constexpr std::size_t kListEntries = 256;
constexpr int kPageMax = 999;
constexpr long long kIntMin = INT_MIN;
constexpr long long kIntMax = INT_MAX;

// Any 32-bit integer (a number, a fraction cut off, or a boolean), 0 when missing.
// The show, fold and full-screen words pass theirs on as they came: the page shows
// for any value but 0, unfolds only for 1, and the hub takes full screen as 0 or 1
// and ignores any other value.
int int32(Fields& f, const char* path) { return f.integer(path, kIntMin, kIntMax, Need::Optional, 0, true); }
QString utf8(const std::string& text) { return QString::fromStdString(text); }

// The user and class texts the stores read, checked before they are handed over.
void checkUserInfo(Fields& f) {
  for (const char* path : {"arg.userInfo.uid", "arg.userInfo.nick_name", "arg.userInfo.login_name",
                           "arg.userInfo.sso_tgt"})
    f.text(path, kText);
  f.text("arg.userInfo.avatar_remote", kText);
  const Json::Value& info = f.at("arg.userInfo");
  if (!info.isNull() && !info.isObject()) f.fail("arg.userInfo", "not an object");
}

void checkClassList(Fields& f) {
  f.text("arg.current_classid", kWord);
  f.text("arg.current_subjectcode", kWord);
  f.objects("arg.classlist", kListEntries, [](Fields& e) {
    for (const char* name : {"classid", "classname", "gradecode", "gradename", "subjectcode", "subjectname",
                             "phasecode", "phasename"})
      e.text(name, kWord);
  });
}

void checkPptList(Fields& f) {
  f.objects("arg", kListEntries, [](Fields& e) {
    e.text("id", kWord);
    e.text("name", kText);
    e.integer("presentHwnd", 0, kIntMax, Need::Optional);
    e.integer("playHwnd", 0, kIntMax, Need::Optional);
  });
}

void homeTable(const std::string& directive, const Json::Value& json, Fields& f) {
  UserManager& users = UserManager::instance();
  if (directive == "homeUserLoginSuccess" || directive == "homeResponseUserInfo") {
    checkUserInfo(f);
    if (f.ok()) users.parseUserInfo(json);
  } else if (directive == "homeUserUpdateUserInfo") {
    MqClientManager::instance().sendBusinessMsg(
        "home", "{ \"directives\":\"homeRequestUserInfo\",\"from\":\"Toolbar\"}", kSharedTopic, 1);
  } else if (directive == "homeUserLogoutSuccess") {
    users.setPhaseAndSubject("", "", "", "");
    users.setLoginState(false);
    postValueEvent(overlay(), CLEAR_SCREEN, QString(""), true);
    postPlainEvent(hub(), SUBJECT_CHANGED);
  } else if (directive == "homeUserGetClassSuccess" || directive == "homeResponseUserClass" ||
             directive == "homeUserSwitchClassSuccess") {
    checkClassList(f);
    if (!f.ok()) return;
    users.parseClassList(json);
    postPlainEvent(hub(), directive == "homeUserSwitchClassSuccess" ? SUBJECT_CHANGED : CLASS_LIST_CHANGED);
  } else if (directive == "homeAppNavList") {
    const std::string name = f.text("arg.current_nav.name", kText);
    if (f.ok()) postValueEvent(hub(), UPDATE_LOGO_APP_NAV, utf8(name));
  } else if (directive == "userUpdatePhaseAndSubject" || directive == "userGetPhaseAndSubject") {
    const std::string phaseCode = f.text("arg.phaseCode", kWord);
    const std::string phaseName = f.text("arg.phaseName", kWord);
    const std::string subjectCode = f.text("arg.subjectCode", kWord);
    const std::string subjectName = f.text("arg.subjectName", kWord);
    if (!f.ok()) return;
    users.setPhaseAndSubject(phaseCode, platform::utf8_to_ansi(phaseName), subjectCode,
                             platform::utf8_to_ansi(subjectName));
    postPlainEvent(hub(), LOGIN_STATE_CHANGED);
  } else if (directive == "homeToolbarShow") {
    const int shown = int32(f, "arg.buttom");
    if (f.ok()) postValueEvent(hub(), SET_TOOLBAR_STATE, shown, QString(""));
  }
}

void toolbarTable(const std::string& directive, const Json::Value& json, Fields& f) {
  if (directive == "switchTools") {
    const std::string tool = f.text("arg.tool", kWord);
    if (!f.ok()) return;
    // A colour that is not a 32-bit number is no colour (0), as the toolbar always took it.
    Fields colour(json);
    int color = colour.integer("arg.color", kIntMin, kIntMax, Need::Optional, 0, true);
    if (!colour.ok()) {
      color = 0;
      LOGS_INFO << "MsgCallback-----------onRead()--------switchTools---解析color异常" << std::endl;
    }
    postValueEvent(hub(), SWITCH_TOOLS, utf8(tool), color);
  } else if (directive == "getPptInfo" || directive == "doClear") {
    postPlainEvent(hub(), SWITCH_SELECT);
  } else if (directive == "clearScreen") {
    const std::string from = f.text("arg.from", kWord);
    if (f.ok()) postValueEvent(overlay(), CLEAR_SCREEN, utf8(from), false);
  } else if (directive == "setFullscreen") {
    const std::string from = f.text("arg.from", kWord);
    const int fullscreen = int32(f, "arg.fullscreen");
    if (f.ok()) postValueEvent(hub(), SET_FULLSCREEN, utf8(from), fullscreen);
  } else if (directive == "setToolbarState") {
    const int state = int32(f, "arg.state");
    const std::string uuid = f.text("arg.uuid", kWord);
    if (f.ok()) postValueEvent(hub(), SET_TOOLBAR_STATE, state, utf8(uuid));
  } else if (directive == "setToolbarVisible") {
    const int visible = int32(f, "arg.visible");
    if (f.ok()) postValueEvent(hub(), SET_TOOLBAR_VISIBLE, visible);
  } else if (directive == "omraSetToolbarVisible") {
    const int visible = int32(f, "arg.visible");
    if (f.ok()) postValueEvent(hub(), OMRA_SET_TOOLBAR_VISIBLE, visible);
  } else if (directive == "yarvDpiScale") {
    const int scale = int32(f, "arg.visible");
    if (f.ok()) postValueEvent(hub(), OMRA_dpiScale, scale);
  } else if (directive == "whiteboardState") {
    const int state = int32(f, "arg.state");
    if (f.ok()) postValueEvent(hub(), WHITEBOARD_STATE, state);
  } else if (directive == "addImageWindow") {
    const std::vector<std::string> titles = f.texts("arg.windowList", kListEntries, kWord);
    // A window the overlay keeps pages of its own for (by class name or title) is
    // no image window: its pages would go with the image windows' at the next clear.
    for (std::size_t i = 0; f.ok() && i < titles.size(); ++i) {
      if (DrawManager::isWindowMapKey(titles[i]))
        f.fail("arg.windowList[" + std::to_string(i) + "]",
               "\"" + cmjson::printable(titles[i], 40) + "\" is a window of the overlay's own");
    }
    if (!f.ok()) return;
    for (const std::string& title : titles) postValueEvent(hub(), ADD_IMAGE_WINDOW, utf8(title));
  } else if (directive == "ShowAiVideo") {
    WndController::instance().openAiRecording();
  } else if (directive == "SendInteractMsg") {
    const std::string word = f.text("args.type", kWord);
    if (!f.ok()) return;
    LOGS_INFO << "MsgCallback::onRead()---SendInteractMsg---type=" << cmjson::printable(word) << std::endl;
    const int type = InteractManager::interactTypeOf(word);
    // An interaction the toolbar does not know starts nothing and shows nothing.
    if (type < 0) {
      f.fail("args.type",
             f.has("args.type") ? "unknown interaction \"" + cmjson::printable(word, 40) + "\"" : "missing");
      return;
    }
    InteractManager::instance().sendInteractMsg(type, "");
  }
}

void pptAddinTable(const std::string& directive, Fields& f, const std::string& data) {
  if (directive == "pptInfo") {
    checkPptList(f);
    if (!f.ok()) return;
    WndController::instance().updatePptInfo(data);
    postPlainEvent(hub(), TIMER_CONTROL);
  } else if (directive == "pptClose") {
    postValueEvent(overlay(), CLEAR_SCREEN, QString("ppt"), false);
  } else if (directive == "initCtrlWindows") {
    const std::string id = f.text("arg.processid", kWord);
    if (f.ok()) QCoreApplication::postEvent(hub(), new PptInitEvent(leadingInt(id), 1));
  }
}

void pollboxTable(const std::string& directive, Fields& f) {
  InteractManager& interact = InteractManager::instance();
  if (directive == "clearComments") {
    postValueEvent(overlay(), CLEAR_SCREEN, QString("pollbox"), false);
  } else if (directive == "moduleEntranceControl") {
    const std::vector<std::string> list = f.texts("arg.toolbarShowModule", kListEntries, kWord);
    if (!f.ok()) return;
    const std::set<std::string> shown(list.begin(), list.end());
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
    status.mode = int32(f, "arg.mode");
    status.status = int32(f, "arg.status");
    status.subMode = f.at("arg").isObject() && f.at("arg").isMember("subMode") ? int32(f, "arg.subMode") : -1;
    if (f.ok()) interact.setInteractionStatus(status);
  } else if (directive == "interactionBroadcastStatus") {
    const int status = int32(f, "arg.status");
    if (f.ok()) interact.setScreenBroadcastState(status);
  } else if (directive == "interactionScreenStatus") {
    const int status = int32(f, "arg.status");
    if (f.ok()) interact.setLockScreenState(status);
  }
}

void coreServiceTable(const std::string& directive, Fields& f) {
  ClassStatus& status = ClassStatus::instance();
  if (directive == "serviceStatus") {
    ServiceStatus s;
    s.clientMode = int32(f, "arg.clientMode");
    s.deviceType = int32(f, "arg.deviceType");
    s.teachStatus = int32(f, "arg.teachStatus");
    s.pollboxReadyStatus = int32(f, "arg.pollbox.readyStatus");
    s.pollboxConnectStatus = int32(f, "arg.pollbox.connectStatus");
    s.pollboxOccupiedStatus = int32(f, "arg.pollbox.occupiedStatus");
    s.pollboxRequired = int32(f, "arg.pollbox.required") != 0;
    s.justSinkStatus = int32(f, "arg.justSink.status");
    s.justSinkIsPaused = f.boolean("arg.justSink.isPaused");
    s.justSinkRequired = f.boolean("arg.justSink.required");
    if (!f.ok()) return;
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

// The message's JSON, or a refusal when it is not JSON.
bool parsed(const std::string& topic, const std::string& typeWord, const std::string& text, Json::Value* json) {
  std::string fault;
  if (cmjson::parse(text, json, &fault)) return true;
  MsgCallback::refuse(topic, typeWord, "", fault);
  return false;
}

}  // namespace

void MsgCallback::dispatchBusiness(const std::string& topic, const std::string& typeWord,
                                   const std::string& data) {
  const std::string lower = lowerAscii(typeWord);
  const bool known = lower == "home" || typeWord == "asarFilePreview" || typeWord == "ebook" ||
                     lower == "toolbar" || lower == "ppt-addin" || typeWord == "pollbox";
  if (!known) return;
  Json::Value json;
  if (!parsed(topic, typeWord, data, &json)) return;
  Fields f(json);
  const std::string directive = f.text("directives", kWord);
  if (f.ok()) {
    if (lower == "home") {
      homeTable(directive, json, f);
    } else if (typeWord == "asarFilePreview") {
      if (directive == "notifyCloseFile")
        postValueEvent(overlay(), CLEAR_SCREEN, QString("preview"), false);
    } else if (typeWord == "ebook") {
      if (directive == "focusReady") WndController::instance().openSpotlight(true);
    } else if (lower == "toolbar") {
      toolbarTable(directive, json, f);
    } else if (lower == "ppt-addin") {
      pptAddinTable(directive, f, data);
    } else {
      pollboxTable(directive, f);
    }
  }
  if (!f.ok()) refuse(topic, typeWord, directive, f.fault());
}

void MsgCallback::dispatchCoreService(const std::string& topic, const std::string& typeWord,
                                      const std::string& data) {
  LOGS_INFO << "MsgCallback::onReadCoreServiceMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadCoreServiceMsg()----退出！");
  Json::Value json;
  if (!parsed(topic, typeWord, data, &json)) return;
  Fields f(json);
  const std::string directive = f.text("directives", kWord);
  if (f.ok()) coreServiceTable(directive, f);
  if (!f.ok()) refuse(topic, typeWord, directive, f.fault());
}

void MsgCallback::dispatchPlain(const std::string& topic, const std::string& body) {
  LOGS_INFO << "MsgCallback::onReadPlainMsg()----进入！" << std::endl;
  LeaveLine leave("MsgCallback::onReadPlainMsg()----退出！");
  Json::Value json;
  if (!parsed(topic, "", body, &json)) return;
  Fields f(json);
  const std::string msgType = f.text("msgType", kWord);
  const std::string directive = f.text("directives", kWord);
  if (f.ok() && lowerAscii(msgType) == "ppt") {
    if (directive == "goto") {
      // The page number a text starts with (a number gives its text); 0 shows the
      // set at its current page.
      const std::string pageText = f.text("arg.pageIndex", kWord);
      const std::string from = f.text("arg.from", kWord);
      const int page = leadingInt(pageText);
      if (page < 0 || page > kPageMax)
        f.fail("arg.pageIndex", "\"" + cmjson::printable(pageText, 24) + "\" is outside 0.." + std::to_string(kPageMax));
      if (f.ok()) postValueEvent(overlay(), GOTO_PAGE, page, utf8(from));
    } else if (directive == "clear") {
      postValueEvent(overlay(), CLEAR_SCREEN, QString("screenClass"), false);
    }
  }
  if (!f.ok()) refuse(topic, msgType, directive, f.fault());
}
