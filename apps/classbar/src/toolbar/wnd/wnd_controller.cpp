#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <json/json.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/qml/data_model.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "apps/classbar/src/toolbar/util/process_util.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "common/json/cm_json.h"
#include "logging/log_stream.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/paths.h"
#include "platform/qt/display_info.h"
#include "platform/x11/user_presses.h"
#include "platform/x11/window_owner.h"
#include "platform/x11/x11_desktop_windows.h"

namespace {

PenEraserState overlayStart() {
  PenEraserState s;
  s.color = 0xFF1C1C;
  s.colorWeb = "#ff1c1c";
  return s;
}

// Constructed before main() on the main thread: the receiving object of the
// toolbar's events lives on the GUI thread from the start.
WndController g_wndController;

constexpr const char* kPptAddinTopic = "pptaddin-bussiness-0";
constexpr const char* kSpotlightTopic = "spotlight-bussiness0";

bool isAlwaysFullScreen(int id) {
  static const int ids[] = {0, 1, 2, 3, 12, 13, 16, 26, 29, 30, 31};
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

const char* drawModeWord(int mode) {
  switch (mode) {
    case 0: return "select";
    case 1: return "pen";
    case 2: return "eraser";
    default: return "";
  }
}

void send(const char* type, const std::string& data, const char* topic, int reply = 1) {
  MqClientManager::instance().sendBusinessMsg(type, data, topic, reply);
}

}  // namespace

WndController& WndController::instance() { return g_wndController; }

WndController::WndController() : overlayPenState_(overlayStart()) {
  resetState();
  pptTimer_.setInterval(10000);
  fullScreenTimer_.setInterval(200);
  connect(&pptTimer_, &QTimer::timeout, this, &WndController::checkPptList);
  connect(&fullScreenTimer_, &QTimer::timeout, this, &WndController::checkFullScreenState);
  focusAnswerTimer_.setSingleShot(true);
  focusAnswerTimer_.setInterval(kFocusAnswerMs);
  connect(&focusAnswerTimer_, &QTimer::timeout, this, &WndController::focusWindowDidNotAnswer);
}

WndController::~WndController() = default;

void WndController::init(QApplication* app) {
  DrawManager::instance().init();
  drawWindow_ = DrawManager::instance().drawWindowId();
  if (!root_) {  // a root set beforehand (a test's) stays
    QmlController::registerTypes();
    QmlController::instance().initQmlAppEngine(app);
    setRootObject(QmlController::instance().rootObject());
  }
  startCtrlWndManager(app);
  setupDisplay();
  fullScreenTimer_.start();
  malloc_trim(0);
}

void WndController::resetPenStates() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  boardPenState_ = PenEraserState();
  overlayPenState_ = overlayStart();
  for (PenEraserState* state : {&boardPenState_, &overlayPenState_}) {
    state->eraserWidth = static_cast<int>(state->eraserWidth * dpiScale_);
    state->eraserHeight = static_cast<int>(state->eraserHeight * dpiScale_);
  }
}

void WndController::resetState() {
  pptTimer_.stop();
  fullScreenTimer_.stop();
  focusAnswerTimer_.stop();
  stripHiddenForFocus_ = false;
  sceneOfStripBackOverFocus_.reset();
  sceneWord_.clear();
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    boardPenState_ = PenEraserState();
    overlayPenState_ = overlayStart();
    ctrlWndId_ = 32;
  }
  behindWindow_ = slideShowWindow_ = ctrlWndHandle_ = boardWindow_ = 0;
  drawWindow_ = 0;
  isScene_ = behindFound_ = fullScreenShown_ = pptWindowsCreated_ = false;
  firstBoardView_ = true;
  guidePresses_.reset();
  displayScale_ = dpiScale_ = 1.0f;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  fullScreenById_.clear();
  for (int id : {4, 5, 6, 7, 9, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25, 28}) fullScreenById_[id] = 0;
  fullScreenWindows_.clear();
  pptList_.clear();
}

void WndController::setRootObject(QObject* root) { root_ = root; }

void WndController::setDesktopWindows(platform::DesktopWindows* desktop) { desktop_ = desktop; }

platform::DesktopWindows* WndController::desktopWindows() {
  if (!desktop_) {
    ownDesktop_ = platform::make_x11_desktop_windows();
    // Without an X display there are no other windows to look at.
    if (!ownDesktop_) ownDesktop_ = std::make_unique<platform::SimulatedDesktop>();
    desktop_ = ownDesktop_.get();
  }
  return desktop_;
}

void WndController::setWindowWatcher(WindowWatcher* watcher) { watcher_ = watcher; }

void WndController::callRoot(const char* name, const QVariantList& args) {
  if (!root_) return;
  const QMetaObject* meta = root_->metaObject();
  QByteArray signature = QByteArray(name) + "(";
  for (int i = 0; i < args.size(); ++i) signature += i ? ",QVariant" : "QVariant";
  signature += ")";
  if (meta->indexOfMethod(QMetaObject::normalizedSignature(signature.constData())) < 0) return;
  QGenericArgument a[10];
  for (int i = 0; i < args.size() && i < 10; ++i) a[i] = Q_ARG(QVariant, args[i]);
  QMetaObject::invokeMethod(root_, name, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4],
                            a[5], a[6], a[7], a[8], a[9]);
}

// ---- state ----

PenEraserState& WndController::currentPenEraserState() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
}

PenEraserState WndController::penEraserStateCopy() {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
}

int WndController::ctrlWndId() const {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  return ctrlWndId_;
}

float WndController::dpiScale() const { return dpiScale_; }
float WndController::displayScale() const { return displayScale_; }
bool WndController::isScene() const { return isScene_; }

bool WndController::isSceneBehind() const {
  return behindFound_ && (behindWindow_ == slideShowWindow_ || behindWindow_ == boardWindow_);
}

std::vector<PptWindowInfo> WndController::pptList() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return pptList_;
}

qint64 WndController::slideShowWindow() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return slideShowWindow_;
}

bool WndController::isWpsSlideShow(const std::string& className, const std::string& title) {
  return className == "QWidget" && title.find("WPS演示 幻灯片放映") != std::string::npos &&
         title.find(".pp") != std::string::npos;
}

bool WndController::isPresentationEditWindow(const std::string& className, const std::string& title) {
  if (className == "PP12FrameClass") return true;
  return className == "QWidget" && title.find(".pp") != std::string::npos &&
         title.find("WPS演示 幻灯片放映") == std::string::npos;
}

int WndController::pageTypeToCtrlWndId(const std::string& word) {
  static const std::map<std::string, int> table = {
      {"preview", 4}, {"EnWordReg", 6}, {"EnWordRegJunior", 7}, {"EnLiteracy", 9},
      {"netpad", 5}, {"activityCard", 14}, {"chemicallaboratory", 17},
      {"biologylaboratory", 18}, {"physicslaboratory", 19}, {"cnRecitation", 20},
      {"enRecitation", 21}, {"literacy", 22}, {"dictation", 28}, {"enWordEvaluation", 23},
      {"cnArticleReading", 24}, {"englishDictation", 25}, {"englishDictationJunior", 25}};
  auto it = table.find(word);
  return it == table.end() ? -1 : it->second;
}

// ---- display ----

void WndController::setupDisplay() {
  platform::DisplayInfo* display = platform::DisplayInfo::instance();
  dpiScale_ = static_cast<float>(display->logicalDpiX() / 96.0);
  const int width = static_cast<int>(display->geometry().width() / dpiScale_);
  const int base = width >= 1500 ? 64 : width > 1024 ? 56 : 48;
  const int height = static_cast<int>(base * dpiScale_);
  displayScale_ = height / 64.0f;
  callRoot("initDisplayScale", {displayScale_});
  callRoot("initDisplayHeight", {height});
  callRoot("initDpiScale", {dpiScale_});
  const int fullHeight = static_cast<int>(height * 1.25);
  send("toolbar",
       fillJsonTemplate("{\"directives\":\"onToolbarDisplayChanged\",\"arg\":{\"height\":%1,"
                        "\"fullHeight\":%2}}",
                        {height, fullHeight}),
       "toolbar-display-status");
  PenEraserState current;
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    for (PenEraserState* s : {&boardPenState_, &overlayPenState_}) {
      s->eraserWidth = static_cast<int>(s->eraserWidth * dpiScale_);
      s->eraserHeight = static_cast<int>(s->eraserHeight * dpiScale_);
    }
    current = ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
  }
  DrawManager::instance().setPen(current.type, static_cast<float>(current.thickness),
                                 static_cast<quint32>(current.color & 0xFFFFFFFF));
  DrawManager::instance().setEraserSize(static_cast<float>(current.eraserWidth),
                                        static_cast<float>(current.eraserHeight));
}

// ---- operations ----

void WndController::switchTools(const QString& word) {
  callRoot("switchTools", {word});
  const int id = ctrlWndId();
  if (id == 0 || id == 1) MqClientManager::instance().sendPenEraserState(word.toStdString());
  DrawManager::instance().setDrawModeByName(word.toStdString());
}

void WndController::updatePenState() {
  const PenEraserState s = penEraserStateCopy();
  callRoot("updatePenState", {s.type, s.thicknessIndex,
                              QString::number(static_cast<qlonglong>(s.color), 16), s.eraserIndex});
}

void WndController::showConfirm(const QString& type, const QString& message) {
  callRoot("showConfirm", {type, message});
}

void WndController::closeChildDialogs() {
  callRoot("destroyChildDlg");
  closeGuide();
}

// The guide stays until the teacher closes it: a tap on it, a pen press, or a
// change of the window in front that the teacher made. A window that comes to the
// front by itself (the whiteboard starting beside the toolbar, as the suite starts
// them) leaves it up: the watch of the teacher's presses tells the two apart.
void WndController::showGuide() {
  guidePresses_ = platform::watch_user_presses();
  callRoot("showGuideDlg");
}

void WndController::closeGuide() {
  guidePresses_.reset();
  callRoot("closeGuideDlg");
}

void WndController::updateLoginInfo(bool loggedIn) {
  const UserInfo user = UserManager::instance().loginUserInfo();
  callRoot("updateLoginInfo", {user.id, user.name, user.avatarUrl,
                               QString::fromStdString(UserManager::instance().subjectName())});
  emit DataModel::instance().loginUserInfoChanged();
  if (loggedIn) DrawManager::instance().initEngine();
}

void WndController::setRootOwner(bool flag) {
  if (!flag) return;
  auto* window = qobject_cast<QWindow*>(root_);
  rootWindow_ = window;
  DrawWindow* draw = DrawManager::instance().drawWindow();
  if (!window || !draw || !draw->windowHandle()) return;
  window->setTransientParent(draw->windowHandle());
  // Qt tells the window manager at the next show; a shown strip is told now.
  if (window->isVisible() && QGuiApplication::platformName() == QLatin1String("xcb"))
    platform::set_window_owner(window->winId(), draw->windowHandle()->winId());
}

void WndController::setRootOwnerTopmost(bool flag) {
  if (!flag) return;
  setRootOwner(true);
  putRootWindowOnTop();
}

void WndController::raiseRootWindow() {
  if (!isScene_) putRootWindowOnTop();
}

void WndController::putRootWindowOnTop() {
  if (!rootWindow_) return;
  rootWindow_->setFlag(Qt::WindowStaysOnTopHint, true);
  rootWindow_->raise();
}

void WndController::setFullScreenState(const std::string& pageType, int fullScreen) {
  if (fullScreen != 0 && fullScreen != 1) return;
  LOGS_INFO << "WndController::setFullScreenState()----ctrlPageType:" << pageType
            << "，bFullScreen:" << fullScreen << std::endl;
  const int id = pageTypeToCtrlWndId(pageType);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    fullScreenById_[id] = fullScreen;
  }
  if (id == 17 || id == 18 || id == 19) callRoot("setToolbarFoldState", {false});
}

void WndController::updatePptInfo(const std::string& json) {
  LOGS_INFO << "WndController::updatePptInfo()-------pptInfoJson=" << json << std::endl;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  pptList_.clear();
  slideShowWindow_ = 0;
  Json::Value value;
  if (!cmjson::parse(json, &value)) return;
  const Json::Value& list = value["arg"];
  for (Json::Value::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
    const Json::Value& e = list[i];
    PptWindowInfo info;
    info.id = QString::fromStdString(e["id"].asString());
    info.name = QString::fromStdString(e["name"].asString());
    info.presentHwnd = e["presentHwnd"].asInt64();
    info.playHwnd = e["playHwnd"].asInt64();
    pptList_.push_back(info);
    if (info.playHwnd != 0) slideShowWindow_ = info.playHwnd;
  }
}

void WndController::checkPptList() {
  bool removed = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    platform::DesktopWindows* desktop = desktopWindows();
    for (auto it = pptList_.begin(); it != pptList_.end();) {
      if (!desktop->exists(it->playHwnd) && !desktop->exists(it->presentHwnd)) {
        LOGS_INFO << "checkPptList()-------" << it->playHwnd << " and " << it->presentHwnd
                  << "不存在！" << std::endl;
        it = pptList_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
  }
  if (removed) callRoot("updatePptInfo");
}

void WndController::onPptIconClick(const QString& id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  qint64 window = 0;
  QString chosen;
  if (!id.isEmpty()) {
    for (const PptWindowInfo& p : pptList_)
      if (p.id == id) {
        window = p.playHwnd ? p.playHwnd : p.presentHwnd;
        LOGS_INFO << "WndController::onPptIconClick()-----恢复的PPT窗口句柄：0x" << std::hex
                  << window << std::dec << std::endl;
      }
    chosen = id;
  } else if (!pptList_.empty()) {
    auto it = std::find_if(pptList_.rbegin(), pptList_.rend(),
                           [](const PptWindowInfo& p) { return p.playHwnd != 0; });
    if (it != pptList_.rend()) {
      window = it->playHwnd;
      chosen = it->id;
    } else {
      window = pptList_.back().presentHwnd;
      chosen = pptList_.back().id;
    }
  } else {
    send("ActiveLessonPrepare", "{}", kSharedTopic);
  }
  if (window) desktopWindows()->restoreAndActivate(static_cast<platform::WindowId>(window));
  send("ppt", "{\"cmdLine\":\"showCard\"}", kPptAddinTopic);
  send("ppt",
       fillJsonTemplate("{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"%1\"}}", {chosen}),
       kPptAddinTopic);
}

void WndController::gotoDesktop(bool hideSpotlight) {
  desktopWindows()->minimiseOthers();
  send("GotoDesktop", "{}", kSharedTopic);
  send("ppt", "{\"cmdLine\":\"hideAllWindow\"}", kPptAddinTopic);
  callRoot("setToolbarVisible", {1});
  if (hideSpotlight) send("toolbar", "{\"order\":\"hideSpotlightWnd\"}", kSpotlightTopic);
}

bool WndController::openSpotlight(bool fromEbook) {
  if (ProcessUtil::IsProcessRunning("spotlight.exe")) {
    send("toolbar",
         fillJsonTemplate("{\"order\":\"showSpotlightWnd\",\"isEbook\":%1}", {fromEbook ? 1 : 0}),
         kSpotlightTopic);
    return true;
  }
  MqClientManager::instance().sendDataCollect("0000000D", kToolbarModuleId);
  ConfigManager& config = ConfigManager::instance();
  auto flag = [](const char* name, bool on) { return std::string(name) + (on ? "1" : "0"); };
  return ProcessUtil::StartProcess(
      platform::program_dir() + "/spotlight",
      {flag("--login=", UserManager::instance().isLogin()), flag("--eBook=", fromEbook),
       flag("--firstUse=", config.takeSpotlightFirstRun()),
       flag("--interact=", config.clientMode() == 1 && config.assistantMode() == 2),
       flag("--inClass=", ClassStatus::instance().isTeaching())},
      true);
}

void WndController::awaitFocusWindow() {
  stripHiddenForFocus_ = true;
  focusAnswerTimer_.start();
}

bool WndController::focusWindowShown() {
  for (const platform::DesktopWindow& w : desktopWindows()->topLevelWindows())
    if (w.className == "SpotlightWnd" && w.visible && !w.minimised) return true;
  return false;
}

// A focus tool that hangs or ends, or one that does not hear this bus: the teacher
// gets the strip back rather than nothing. A focus window that shows later covers it
// and hides it again (handleCtrlWndChanged).
void WndController::focusWindowDidNotAnswer() {
  if (!stripHiddenForFocus_) return;
  if (focusWindowShown()) {
    stripHiddenForFocus_ = false;
    return;
  }
  LOGS_INFO << "WndController::focusWindowDidNotAnswer()----no focus window within " << kFocusAnswerMs
            << " ms: the strip shows again" << std::endl;
  callRoot("setToolbarVisible", {1});
}

void WndController::openAiRecording() {
  if (ProcessUtil::IsProcessRunning("clemmor.exe")) {
    const auto seconds = static_cast<uint32_t>(std::time(nullptr));
    send("toolbar",
         fillJsonTemplate("{\"directives\":\"startRecord\",\"from\":\"toolbar\",\"timestamp\":"
                          "\"%1\",\"arg\":{}}",
                          {static_cast<long long>(seconds)}),
         "pemb-vexa-actual");
    return;
  }
  send("ActiveAIrecording", "{\"directives\":\"homeOpenAIrecording\",\"arg\":{}}", kSharedTopic, 0);
}

void WndController::clearImageWindows() {
  if (watcher_) watcher_->clearImageWindows();
}

// ---- control-window changes and full-screen scenes ----

bool WndController::isFullScreenId(int id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return isAlwaysFullScreen(id) || fullScreenById_[id] == 1;
}

void WndController::handleCtrlWndChanged() {
  const int id = ctrlWndId();
  LOGS_INFO << "WndController::handleCtrlWndChanged()----检测到窗口切换：ctrlWnd=" << id << std::endl;
  const std::optional<QString> sceneOfStripBackOverFocus = sceneOfStripBackOverFocus_;
  sceneOfStripBackOverFocus_.reset();
  updateSceneType(id, true);
  updatePenState();
  if (id == kFocusWindowId && stripHiddenForFocus_) {
    // The strip hidden for 聚焦 stays hidden under the focus picture (also when it came
    // back because the window was slow).
    stripHiddenForFocus_ = false;
    focusAnswerTimer_.stop();
    callRoot("setToolbarVisible", {false});
  }
  if (id == 13) {
    LOGS_INFO << "WndController::handleCtrlWndChanged()----检测到AI工具板，工具栏即将隐藏！" << std::endl;
    callRoot("setToolbarVisible", {false});
  } else if (id == 0) {
    if (firstBoardView_) {
      firstBoardView_ = false;
      switchTools("pen");
    } else {
      switchTools(drawModeWord(DrawManager::instance().currentDrawMode()));
    }
    callRoot("setToolbarFoldState", {true});
    send("toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}", kSharedTopic);
  } else {
    switchTools("select");
  }
  bool folds = id == 3 || id == 16 || id == 30 || id == 31;
  if (id == 17 || id == 18 || id == 19) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    folds = fullScreenById_[id] == 1;
  }
  if (folds) callRoot("setToolbarState", {false, QString()});
  // The focus tool gives the strip back as its window goes, laid out for the window
  // behind; this watcher finds that window in front up to a pass later. A dialog the
  // teacher opened meanwhile was opened for it and stays.
  if (sceneOfStripBackOverFocus != sceneWord_) callRoot("destroyChildDlg");
  // The guide points at the strip: it goes when the strip hides or folds. Without a
  // watch (no display to watch) every change counts as the teacher's.
  if (id == 13 || folds || !guidePresses_ || guidePresses_->pressedSince()) closeGuide();
  if (pptWindowsCreated_) pptWndController_.showWindows(id == 2);
  send("toolbar",
       fillJsonTemplate("{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"%1\"}}", {id}),
       kSharedTopic);
}

void WndController::updateSceneType(int id, bool searchBehind) {
  QString word;
  if (id == 0) {
    word = "eboard";
    boardWindow_ = ctrlWndHandle_;
  } else if (id == 33) {
    word = "classhome";
  } else if (id == 34) {
    word = "courseware";
  } else {
    if (searchBehind) findFullScreenWindowBehind();
    if (isSceneBehind()) word = behindWindow_ == boardWindow_ ? "eboard" : "ppt";
  }
  isScene_ = !word.isEmpty();
  sceneWord_ = word;
  // The page shows its strip when it is told of a scene: not over the focus tool's
  // picture, which lies in front until the focus tool asks for the strip itself
  // (SET_TOOLBAR_VISIBLE, when it zooms or ends).
  if (id == kFocusWindowId) return;
  callRoot("updateSceneType", {word});
}

void WndController::findFullScreenWindowBehind() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  platform::DesktopWindows* desktop = desktopWindows();
  const auto windows = desktop->topLevelWindows();
  behindFound_ = false;
  for (auto it = fullScreenWindows_.begin(); it != fullScreenWindows_.end();) {
    const auto w = std::find_if(windows.begin(), windows.end(), [&](const platform::DesktopWindow& d) {
      return d.id == static_cast<platform::WindowId>(*it);
    });
    if (w == windows.end() && !desktop->exists(static_cast<platform::WindowId>(*it))) {
      it = fullScreenWindows_.erase(it);
      continue;
    }
    const bool shown = w != windows.end() && w->visible && !w->minimised;
    if (shown && *it != ctrlWndHandle_) {
      behindWindow_ = *it;
      behindFound_ = true;
      return;
    }
    ++it;
  }
}

bool WndController::updateFullScreenList() {
  const bool full = isFullScreenId(ctrlWndId());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = std::find(fullScreenWindows_.begin(), fullScreenWindows_.end(), ctrlWndHandle_);
  if (full && it == fullScreenWindows_.end()) fullScreenWindows_.push_back(ctrlWndHandle_);
  if (!full && it != fullScreenWindows_.end()) fullScreenWindows_.erase(it);
  return full;
}

void WndController::checkFullScreenState() {
  // Reads the presses that came meanwhile (the watch ends at the first): none pile up
  // for it while the guide is up.
  if (guidePresses_) guidePresses_->pressedSince();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  findFullScreenWindowBehind();
  const bool full = updateFullScreenList() || behindFound_;
  if (full == fullScreenShown_) return;
  fullScreenShown_ = full;
  updateSceneType(ctrlWndId(), false);
  if (!desktopWindows()->showDocks(!full))
    LOGS_INFO << "WndController::showTaskbar()----no dock windows" << std::endl;
  callRoot("rePosWindow", {full});
}

void WndController::handleSwitchTools(const QString& word, int colorIndex) {
  LOGS_INFO << "WndController::event()-----------SWITCH_TOOLS----mode=" << word.toStdString()
            << ", colorIndex=" << colorIndex << ", isScene=" << (isScene_ ? "true" : "false")
            << std::endl;
  if (!isScene_) return;
  PenEraserState state;
  {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    PenEraserState& s = ctrlWndId_ == 0 ? boardPenState_ : overlayPenState_;
    // The colour and its web text always describe one colour.
    if (colorIndex == 1 || colorIndex == 2) s.color = 0xFF1C1C, s.colorWeb = "#ff1c1c";
    else if (colorIndex == 3 || colorIndex == 4) s.color = 0x10C5FF, s.colorWeb = "#10c5ff";
    else if (colorIndex == 5 || colorIndex == 6) s.color = 0xFFA667, s.colorWeb = "#ffa667";
    state = s;
  }
  switchTools(word);
  updatePenState();
  DrawManager::instance().setPen(state.type, static_cast<float>(state.thickness),
                                 static_cast<quint32>(state.color & 0xFFFFFFFF));
}

// ---- events ----

bool WndController::event(QEvent* event) {
  const int type = event->type();
  if (type <= QEvent::User) return QObject::event(event);
  auto* base = dynamic_cast<BaseEvent*>(event);
  const QVariant v1 = base ? base->value() : QVariant();
  const QVariant v2 = base ? base->value2() : QVariant();
  switch (type) {
    case CTRL_WND_CHANGED: {
      auto* e = static_cast<CtrlWndChangedEvent*>(event);
      {
        std::lock_guard<std::recursive_mutex> lock(stateMutex_);
        ctrlWndId_ = e->id;
      }
      ctrlWndHandle_ = e->hwnd;
      // A full-screen window counts as one from its first moment in front, not from
      // the next full-screen check: a busy toolbar may run none in a short turn, and
      // the window that comes next in front of it would have no scene.
      updateFullScreenList();
      handleCtrlWndChanged();
      DrawManager::instance().onCtrlWndChanged(e->title, e->className);
      break;
    }
    case LOGIN_STATE_CHANGED: updateLoginInfo(UserManager::instance().isLogin()); break;
    case AVATAR_READY: callRoot("updateLoginUserAvatar"); break;
    case PPT_INIT: {
      auto* e = static_cast<PptInitEvent*>(event);
      if (e->ready != 0) pptWndController_.createWindows(drawWindow_);
      pptWindowsCreated_ = e->ready != 0;
      break;
    }
    case TIMER_CONTROL:
      if (!pptList().empty()) pptTimer_.start();
      else pptTimer_.stop();
      break;
    case SET_TOOLBAR_STATE: callRoot("setToolbarState", {v1.toInt(), v2.toString()}); break;
    case SET_TOOLBAR_VISIBLE:
      if (v1.toInt() && ctrlWndId() == kFocusWindowId) {
        stripHiddenForFocus_ = false;
        sceneOfStripBackOverFocus_ = sceneWord_;
        callRoot("updateSceneType", {sceneWord_});  // kept from the page while the focus window lay in front
      }
      callRoot("setToolbarVisible", {v1.toInt()});
      LOGS_INFO << "WndController::event()----type=SET_TOOLBAR_VISIBLE, state=" << v1.toInt() << std::endl;
      break;
    case OMRA_SET_TOOLBAR_VISIBLE:
      callRoot("omraSetToolbarVisible", {v1.toInt()});
      LOGS_INFO << "WndController::event()----type=OMRA_SET_TOOLBAR_VISIBLE, state=" << v1.toInt()
                << std::endl;
      break;
    case OMRA_dpiScale:
      callRoot("yarvDpiScale", {v1.toInt()});
      LOGS_INFO << "WndController::event()----type=OMRA_dpiScale, state=" << v1.toInt() << std::endl;
      break;
    case UPDATE_LOGO_APP_NAV: callRoot("updateLogoAppNav", {v1.toString()}); break;
    case SET_FULLSCREEN: setFullScreenState(v1.toString().toStdString(), v2.toInt()); break;
    case SET_OWNER_WINDOW: setRootOwner(v1.toBool()); break;
    case SET_OWNER_TOPMOST: setRootOwnerTopmost(v1.toBool()); break;
    case SWITCH_SELECT:
      DrawManager::instance().clear("", false);
      switchTools("select");
      break;
    case SWITCH_TOOLS: handleSwitchTools(v1.toString(), v2.toInt()); break;
    case SERVICE_STATUS_CHANGED: {
      const int s = ClassStatus::instance().serviceStatus().teachStatus;
      if (s != (ClassStatus::instance().isTeaching() ? 1 : 0)) {
        // The store first: the page reads the new state when it is told.
        ClassStatus::instance().setTeachState(s);
        callRoot("updateClassState", {s == 1});
      }
      break;
    }
    case CLASS_STARTED: callRoot("updateClassState", {v1.toBool()}); break;
    case SHOW_GUIDE_DLG:
      LOGS_INFO << "WndController::event()----type=SHOW_GUIDE_DLG" << std::endl;
      showGuide();
      break;
    case CLASS_LIST_CHANGED:
      // The class list also names the current subject, which the page reads first.
      emit DataModel::instance().subjectNameChanged();
      emit DataModel::instance().classListChanged();
      break;
    case SUBJECT_CHANGED: emit DataModel::instance().subjectNameChanged(); break;
    case INTERACT_LAYOUT_CHANGED: emit DataModel::instance().interactLayoutChanged(); break;
    case ADD_IMAGE_WINDOW:
      if (watcher_) watcher_->addImageWindow(v1.toString().toStdString());
      break;
    default: break;
  }
  return false;
}
