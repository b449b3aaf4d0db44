#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <vector>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "common/json/cm_json.h"
#include "logging/log_stream.h"
#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/x11/x11_desktop_windows.h"

namespace {

const char* const kWatchedClasses[] = {"screenClass", "paneClassDC", "PPTFrameClass",
                                       "PP12FrameClass", "XLMAIN", "OpusApp", "QWidget",
                                       "SpotlightWnd"};

// The classroom-activity title whose first three characters are question marks.
const char kQuestionMarksActivity[] = "???互动";

const char* const kWatchedTitles[] = {
    // the suite's own windows
    "SolvantaVexa-白板", "Omra-课堂首页", "Omra-课件", "SolvantaVexa-主页",
    "SolvantaVexa-实物展台", "SolvantaVexa-拍照讲解", "SolvantaVexa-拍照讲解-对比讲评",
    "SolvantaVexa-拍照讲解-图片预览", "SolvantaVexa-课本", "SolvantaVexa-文件预览",
    "SolvantaVexa-网络画板", "SolvantaVexa-白板-划词搜索", "SolvantaVexa-课堂活动",
    "SolvantaVexa-课本聚焦", "Solvanta授课助手-拍照讲解", "Solvanta授课助手-实物展台",
    "Solvanta授课助手-镜像同屏", "AI工具板",
    // classroom tools
    "网络画板", "单词接龙（小）", "单词接龙（初）", "批改测验", "趣味字母", "Solvanta化学",
    "Solvanta生物", "Solvanta物理", "汉语朗读", "英语朗读", "识字接龙", "单词评测", "朗读评测",
    "初中单词听写", "诗词卡片", "诗词", "字词听写", "初中化学实验", "初中物理实验",
    "高中化学实验", "高中物理实验", "小学单词听写",
    kQuestionMarksActivity};

// Title rules after the slide show and the image windows, in order.
struct TitleRule {
  std::vector<const char*> titles;
  int id;
};

const std::vector<TitleRule>& titleRulesBefore() {
  static const std::vector<TitleRule> rules = {
      {{"SolvantaVexa-白板"}, 0},
      {{"Omra-课堂首页"}, 33},
      {{"Omra-课件"}, 34},
      {{"SolvantaVexa-课本"}, 1},
  };
  return rules;
}

const std::vector<TitleRule>& titleRulesAfter() {
  static const std::vector<TitleRule> rules = {
      {{"SolvantaVexa-文件预览"}, 4},
      {{"SolvantaVexa-网络画板", "网络画板"}, 5},
      {{"单词接龙（小）"}, 6},
      {{"单词接龙（初）"}, 7},
      {{"趣味字母"}, 9},
      {{"批改测验"}, 8},
      {{kQuestionMarksActivity}, 10},
      {{"SolvantaVexa-白板-划词搜索"}, 11},
  };
  return rules;
}

const std::vector<TitleRule>& titleRulesLast() {
  static const std::vector<TitleRule> rules = {
      {{"AI工具板"}, 13},
      {{"SolvantaVexa-登录"}, 15},
      {{"SolvantaVexa-课堂活动"}, 14},
      {{"SolvantaVexa-课本聚焦"}, 12},
      {{"Solvanta授课助手-拍照讲解"}, 16},
      {{"Solvanta授课助手-镜像同屏"}, 30},
      {{"Solvanta授课助手-实物展台"}, 31},
      {{"Solvanta化学", "初中化学实验", "高中化学实验"}, 17},
      {{"Solvanta生物"}, 18},
      {{"Solvanta物理", "初中物理实验", "高中物理实验"}, 19},
      {{"汉语朗读"}, 20},
      {{"英语朗读"}, 21},
      {{"识字接龙"}, 22},
      {{"单词评测"}, 23},
      {{"朗读评测"}, 24},
      {{"初中单词听写", "小学单词听写"}, 25},
      {{"诗词卡片"}, 26},
      {{"诗词"}, 27},
      {{"字词听写"}, 28},
  };
  return rules;
}

int matchTitle(const std::vector<TitleRule>& rules, const std::string& title) {
  for (const TitleRule& rule : rules)
    for (const char* t : rule.titles)
      if (title == t) return rule.id;
  return -1;
}

}  // namespace

CtrlWndManager::CtrlWndManager(std::unique_ptr<platform::DesktopWindows> desktop,
                               QObject* receiver, const platform::Clock* clock)
    : desktop_(std::move(desktop)),
      receiver_(receiver ? receiver : &WndController::instance()),
      clock_(clock ? clock : &platform::system_monotonic_clock()) {
  stopEvent_.create();
}

CtrlWndManager::~CtrlWndManager() { requestStop(); }

void CtrlWndManager::buildWatchSet() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const char* c : kWatchedClasses) watchSet_.insert(c);
  for (const char* t : kWatchedTitles) watchSet_.insert(t);
}

bool CtrlWndManager::start() {
  buildWatchSet();
  if (!desktop_) desktop_ = platform::make_x11_desktop_windows();
  if (!desktop_) desktop_ = std::make_unique<platform::SimulatedDesktop>();
  return create();
}

void CtrlWndManager::requestStop() {
  stopEvent_.set();
  stop();
}

bool CtrlWndManager::isWatched(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  return watchSet_.count(text) != 0;
}

bool CtrlWndManager::watchLockBusy() {
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  return !lock.owns_lock();
}

void CtrlWndManager::setSceneSets(SceneSetRegistry* registry) {
  std::lock_guard<std::mutex> lock(mutex_);
  sceneSets_ = registry;
}

int CtrlWndManager::ctrlWndIdFor(const std::string& title, const std::string& className) {
  int id = matchTitle(titleRulesBefore(), title);
  if (id >= 0) return id;
  if (className == "screenClass" || className == "paneClassDC" ||
      WndController::isWpsSlideShow(className, title))
    return 2;
  if (title == "SolvantaVexa-拍照讲解") return 3;
  if (title == "SolvantaVexa-拍照讲解-对比讲评" || title == "SolvantaVexa-拍照讲解-图片预览")
    return 29;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (imageTitles_.count(title)) return 29;
  }
  id = matchTitle(titleRulesAfter(), title);
  if (id >= 0) return id;
  if (className == "SpotlightWnd") return 12;
  id = matchTitle(titleRulesLast(), title);
  return id >= 0 ? id : 32;
}

int CtrlWndManager::updateCtrlWndId() {
  ctrlWndId_ = ctrlWndIdFor(title_, className_);
  QCoreApplication::postEvent(receiver_, new CtrlWndChangedEvent(ctrlWndId_,
                                                                 static_cast<int>(handle_),
                                                                 title_, className_));
  return ctrlWndId_;
}

void CtrlWndManager::addImageWindow(const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each title gets pages of its own: a stream of new titles from the bus must
  // not make pages without end.
  if (!imageTitles_.count(title) && imageTitles_.size() >= kMaxImageWindows) {
    LOGS_ERROR << "CtrlWndManager::addImageWindow()----already " << kMaxImageWindows
               << " image windows; not watched: " << cmjson::printable(title) << std::endl;
    return;
  }
  imageTitles_.insert(title);
  watchSet_.insert(title);
  if (sceneSets_) sceneSets_->addSceneSet(title);
}

void CtrlWndManager::clearImageWindows() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& title : imageTitles_) {
    if (sceneSets_) sceneSets_->removeSceneSet(title);
    watchSet_.erase(title);
  }
  imageTitles_.clear();
}

bool CtrlWndManager::runPass(bool verbose) {
  std::string className = "desktop";
  std::string title = "桌面";
  std::uint64_t handle = 0;
  const std::vector<platform::DesktopWindow> windows =
      desktop_ ? desktop_->topLevelWindows() : std::vector<platform::DesktopWindow>();
  for (const platform::DesktopWindow& w : windows) {
    bool watched;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      watched = watchSet_.count(w.className) != 0 || watchSet_.count(w.title) != 0;
    }
    if (!watched) continue;
    // An iconified window is not viewable on X11 either: ask for the iconic state first.
    if (w.minimised) {
      if (verbose)
        platform::debug_output("DrawSinkHandler------检测到最小化的管控窗体：className：" +
                               w.className + "; titleName：" + w.title + "\n");
      continue;
    }
    if (!w.visible) {
      if (verbose)
        platform::debug_output("DrawSinkHandler------检测到隐藏的管控窗体：className：" +
                               w.className + "; titleName：" + w.title + "\n");
      continue;
    }
    if (w.className == "QWidget" && (w.title.empty() || w.title.find(".pp") == std::string::npos))
      continue;
    className = w.className;
    title = w.title;
    handle = w.id;
    if (verbose) {
      platform::debug_output("DrawSinkHandler------检测正常的管控窗体：className：" + className +
                             "; titleName：" + title + "\n");
      LOGS_INFO << "DrawSinkHandler------检测正常的管控窗体：className：" << className
                << "; titleName：" << title << "\n";
    }
    break;
  }
  if (className == className_ && title == title_) return false;
  className_ = className;
  title_ = title;
  handle_ = handle;
  updateCtrlWndId();
  return true;
}

int CtrlWndManager::threadProc() {
  LOGS_INFO << "DrawSinkHandler------启动窗体检测线程函数!\n";
  std::int64_t verboseAt = clock_->now_ms();
  while (!m_stop) {
    const std::int64_t now = clock_->now_ms();
    const bool verbose = now - verboseAt > kVerboseIntervalMs;
    if (verbose) verboseAt = now;
    runPass(verbose);
    if (stopEvent_.wait(kPassIntervalMs)) break;
  }
  return 0;
}

CtrlWndManager* startCtrlWndManager(QCoreApplication* app) {
  static CtrlWndManager* watcher = nullptr;
  if (watcher) return watcher;
  // Offscreen (tests) there are no other programs' windows to walk.
  watcher = new CtrlWndManager();
  WndController::instance().setWindowWatcher(watcher);
  watcher->setSceneSets(&DrawManager::instance());
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    watcher->buildWatchSet();
    return watcher;
  }
  watcher->start();
  if (app) QObject::connect(app, &QCoreApplication::aboutToQuit, [] { watcher->requestStop(); });
  return watcher;
}
