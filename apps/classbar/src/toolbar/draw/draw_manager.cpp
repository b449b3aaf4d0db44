#include "apps/classbar/src/toolbar/draw/draw_manager.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include "apps/classbar/src/toolbar/draw/draw_scene.h"
#include "apps/classbar/src/toolbar/draw/draw_scene_set.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "common/cm_string.h"
#include "logging/log_stream.h"

namespace {

DrawManager g_drawManager;

// The window map: a key with a set of its own (named `own`) or sharing the set of
// an earlier key (`same`).
struct MapRow {
  const char* key;
  const char* own;
  const char* same;
};
const MapRow kSceneMap[] = {
    {"OTHER", "OTHER", nullptr},
    {"screenClass", "ppt", nullptr},
    {"paneClassDC", "paneClassDC", nullptr},
    {"PPTFrameClass", "PPTFrameClass", nullptr},
    {"XLMAIN", "XLMAIN", nullptr},
    {"OpusApp", "OpusApp", nullptr},
    {"desktop", "desktop", nullptr},
    {"wps-normal", "wps-normal", nullptr},
    {"PP12FrameClass", nullptr, "wps-normal"},
    {"???互动", "interact", nullptr},
    {"SolvantaVexa-拍照讲解", "photo", nullptr},
    {"SolvantaVexa-拍照讲解-对比讲评", "photolist", nullptr},
    {"SolvantaVexa-拍照讲解-图片预览", "photopreview", nullptr},
    {"SolvantaVexa-文件预览", "preview", nullptr},
    {"SolvantaVexa-网络画板", "netpad", nullptr},
    {"网络画板", nullptr, "SolvantaVexa-网络画板"},
    {"SpotlightWnd", "focus", nullptr},
    {"SolvantaVexa-主页", "home", nullptr},
    {"单词接龙（小）", "enWordRecognition", nullptr},
    {"单词接龙（初）", "enWordRecognitionJunior", nullptr},
    {"SolvantaVexa-登录", nullptr, "desktop"},
    {"SolvantaVexa-课堂活动", "ActivityCard", nullptr},
    {"SolvantaVexa-课本聚焦", nullptr, "SpotlightWnd"},
    {"Solvanta授课助手-拍照讲解", "Assistant", nullptr},
    {"Solvanta授课助手-镜像同屏", "Mirroring", nullptr},
    {"Solvanta授课助手-实物展台", "Booth", nullptr},
    {"Solvanta化学", "clab", nullptr},
    {"初中化学实验", "clab_j", nullptr},
    {"高中化学实验", "clab_h", nullptr},
    {"Solvanta生物", "blab", nullptr},
    {"Solvanta物理", "plab", nullptr},
    {"初中物理实验", "plab_j", nullptr},
    {"高中物理实验", "plab_h", nullptr},
    {"识字接龙", "literacy", nullptr},
    {"单词评测", "enWordEvaluation", nullptr},
    {"朗读评测", "cnArticleReading", nullptr},
    {"初中单词听写", "englishDictation", nullptr},
    {"诗词卡片", "poetry", nullptr},
    {"诗词", "poetry2", nullptr},
    {"字词听写", "dictation", nullptr},
    {"汉语朗读", "cnRecitation", nullptr},
    {"英语朗读", "enRecitation", nullptr},
    {"趣味字母", "EnLiteracy", nullptr},
    {"小学单词听写", "englishDictationJunior", nullptr},
    {"Omra-课堂首页", "classhome", nullptr},
    {"Omra-课件", "courseware", nullptr},
};

// Clear requests by kind word: the keys whose sets are cleared, in order.
struct ClearRow {
  const char* kind;
  std::vector<const char*> keys;
};
const std::vector<ClearRow>& clearTable() {
  static const std::vector<ClearRow> table = {
      {"netpad", {"SolvantaVexa-网络画板"}},
      {"EnWordReg", {"单词接龙（小）"}},
      {"EnWordRegJunior", {"单词接龙（初）"}},
      {"ActivityCard", {"SolvantaVexa-课堂活动"}},
      {"pollbox", {"???互动"}},
      {"preview", {"SolvantaVexa-文件预览"}},
      {"platform", {"SolvantaVexa-拍照讲解-对比讲评", "SolvantaVexa-拍照讲解"}},
      {"ppt", {"PPTFrameClass", "PP12FrameClass", "paneClassDC", "screenClass"}},
      {"platform-preview", {"SolvantaVexa-拍照讲解-图片预览"}},
      {"chemicallaboratory", {"Solvanta化学"}},
      {"biologylaboratory", {"Solvanta生物"}},
      {"physicslaboratory", {"Solvanta物理"}},
      {"englishDictation", {"初中单词听写"}},
      {"englishDictationJunior", {"小学单词听写"}},
      {"poetry", {"诗词"}},
      {"cnRecitation", {"汉语朗读"}},
      {"enRecitation", {"英语朗读"}},
      {"literacy", {"识字接龙"}},
      {"enWordEvaluation", {"单词评测"}},
      {"cnArticleReading", {"朗读评测"}},
      {"dictation", {"字词听写"}},
      {"EnLiteracy", {"趣味字母"}},
      {"focus", {"SpotlightWnd"}},
  };
  return table;
}

}  // namespace

DrawManager& DrawManager::instance() { return g_drawManager; }

DrawManager::DrawManager() = default;
// The window, the sets and their pages belong to the process; none is deleted here.
DrawManager::~DrawManager() = default;

void DrawManager::init() {
  if (window_) return;
  window_ = new DrawWindow;
  initSceneMap();
  window_->show();
  initEngine();
}

void DrawManager::initSceneMap() {
  std::map<std::string, DrawSceneSet*>& sets = *sceneSets_;
  for (const MapRow& row : kSceneMap) {
    if (sets.count(row.key)) continue;
    DrawSceneSet* set = row.own ? new DrawSceneSet(row.own) : sceneSet(row.same);
    if (set) sets[row.key] = set;
  }
  setCurrentSceneSet(sceneSet("desktop"));
}

void DrawManager::initEngine() {
  std::lock_guard<std::mutex> lock(mutex_);
  BeautifyEngine::initialize("");
  engine_.createInstance();
  engine_.setParam("speed_weight", cm_format_string("%f", 1.0));
  applyPenParams();
}

void DrawManager::applyPenParams() {
  engine_.setParam("brush_type", std::to_string(brushType_));
  engine_.setParam("stroke_max_width", cm_format_string("%f", static_cast<double>(penWidth_)));
  const float minWidth = penWidth_ * 0.2f;
  engine_.setParam("stroke_min_width", cm_format_string("%f", static_cast<double>(minWidth)));
}

quint64 DrawManager::drawWindowId() const { return window_ ? window_->winId() : 0; }

QGraphicsView* DrawManager::view() const { return window_ ? window_->graphicsView() : nullptr; }

QRectF DrawManager::pageRect() const {
  if (window_ && window_->isVisible()) return QRectF(QPointF(0, 0), QSizeF(window_->size()));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    return QRectF(QPointF(0, 0), QSizeF(screen->geometry().size()));
  return QRectF();
}

// Other events (timers, deferred deletes, queued calls) keep Qt's handling.
bool DrawManager::event(QEvent* event) {
  if (event->type() == eventType(GOTO_PAGE)) {
    auto* e = static_cast<BaseEvent*>(event);
    gotoPage(e->value().toInt(), e->value2().toString().toStdString());
    return false;
  }
  if (event->type() == eventType(CLEAR_SCREEN)) {
    auto* e = static_cast<BaseEvent*>(event);
    clear(e->value().toString().toStdString(), e->value2().toBool());
    return false;
  }
  return QObject::event(event);
}

// ---- mouse ----

void DrawManager::onMouseInput(const DrawInput& input) {
  switch (input.kind) {
    case DrawInput::kPress: onPress(input.pos); break;
    case DrawInput::kRelease: onRelease(input.pos); break;
    case DrawInput::kMove: onMove(input.pos); break;
    case DrawInput::kWithdraw: withdrawStroke(); break;
    default: break;
  }
}

void DrawManager::onPress(const QPointF& pos) {
  handleInput(pos, false);
  WndController::instance().closeChildDialogs();
}

void DrawManager::onMove(const QPointF& pos) { handleInput(pos, false); }

void DrawManager::onRelease(const QPointF& pos) { handleInput(pos, true); }

// Pen: one engine sample. Eraser: one step of the gesture.
void DrawManager::handleInput(const QPointF& pos, bool release) {
  const int mode = currentDrawMode();
  if (mode == 1) {
    StrokeSample sample;
    sample.x = static_cast<float>(pos.x());
    sample.y = static_cast<float>(pos.y());
    sample.time = QDateTime::currentMSecsSinceEpoch();
    sample.last = release;
    addStroke(sample);
  } else if (mode == 2) {
    eraseAt(pos, release);
  }
}

void DrawManager::eraseAt(const QPointF& point, bool last) {
  std::lock_guard<std::mutex> lock(mutex_);
  DrawScene* page = currentSet_ ? currentSet_->currentScene() : nullptr;
  if (!page) return;
  if (last && !page->erasing()) {  // its gesture has ended already
    page->eraserItem()->setOpacity(0);
    erasePage_ = nullptr;
    return;
  }
  page->eraseAt(point, last);
  erasePage_ = last ? nullptr : page;
}

// ---- page sets ----

DrawSceneSet* DrawManager::sceneSet(const std::string& key) const {
  auto it = sceneSets_->find(key);
  return it == sceneSets_->end() ? nullptr : it->second;
}

DrawSceneSet* DrawManager::findSceneSet(const std::string& title, const std::string& className) const {
  if (DrawSceneSet* set = sceneSet(className)) return set;
  if (DrawSceneSet* set = sceneSet(title)) return set;
  if (WndController::isPresentationEditWindow(className, title)) return sceneSet("wps-normal");
  if (WndController::isWpsSlideShow(className, title)) return sceneSet("screenClass");
  return nullptr;
}

void DrawManager::onCtrlWndChanged(const std::string& title, const std::string& className) {
  frontTitle_ = title;
  frontClass_ = className;
  setCurrentSceneSet(findSceneSet(title, className));
}

void DrawManager::setCurrentSceneSet(DrawSceneSet* set) {
  if (set != currentSet_) {
    std::lock_guard<std::mutex> lock(mutex_);
    endStrokeUnderWay(true);
  }
  currentSet_ = set;
  if (set) {
    showSceneSet(set);
    const PenEraserState state = WndController::instance().penEraserStateCopy();
    setPen(state.type, static_cast<float>(state.thickness),
           static_cast<quint32>(state.color & 0xFFFFFFFF));
    setEraserSize(static_cast<float>(state.eraserWidth), static_cast<float>(state.eraserHeight));
  } else {
    withdrawInkAhead();
    setMousePassThrough(true);
    DrawSceneSet* other = sceneSet("OTHER");
    if (view() && other) view()->setScene(other->currentScene());
  }
}

// The pointer is taken only while the window in front has pages and its tool
// draws: a page shown for another window never takes it.
void DrawManager::showSceneSet(DrawSceneSet* set) {
  withdrawInkAhead();
  if (view()) view()->setScene(set->currentScene());
  if (currentSet_) currentSet_->reloadEraserItems();
  if (currentSet_ && currentDrawMode() != 0) setMousePassThrough(false);
}

bool DrawManager::isWindowMapKey(const std::string& key) {
  for (const MapRow& row : kSceneMap)
    if (key == row.key) return true;
  return false;
}

void DrawManager::addSceneSet(const std::string& title) {
  if (isWindowMapKey(title)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sceneSets_->count(title)) (*sceneSets_)[title] = new DrawSceneSet(title);
}

// A set that was current, or on the view, gives way to the set of the window in
// front as it is found now; its pages go once they are off the view, and only
// when no other key maps to it. The window map's own sets always stay.
void DrawManager::removeSceneSet(const std::string& title) {
  if (isWindowMapKey(title)) return;
  DrawSceneSet* set = nullptr;
  bool shown = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sceneSets_->find(title);
    if (it == sceneSets_->end()) return;
    set = it->second;
    sceneSets_->erase(it);
    for (const auto& entry : *sceneSets_)
      if (entry.second == set) return;
    shown = view() && set->holds(static_cast<DrawScene*>(view()->scene()));
    if (set->holds(strokePage_)) endPenStroke(false);
    set->clearPages();
  }
  if (set == currentSet_ || shown) setCurrentSceneSet(findSceneSet(frontTitle_, frontClass_));
  delete set;
}

// ---- tools ----

int& DrawManager::modeSlot() {
  const int id = WndController::instance().ctrlWndId();
  return id == 0 ? drawModeBoard_ : id == 2 ? drawModeSlideShow_ : drawModeOther_;
}

void DrawManager::setDrawMode(int mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (mode != 1) endPenStroke();
  if (mode != 2) endEraseGesture(true);
  // The pointer that drew with the old tool draws no more until it lifts.
  if (mode != modeSlot() && window_) window_->letGoPointer();
  setMousePassThrough(!currentSet_ || mode == 0);
  if (mode != 1) withdrawInkAhead();
  modeSlot() = mode;
}

void DrawManager::setDrawModeByName(const std::string& word) {
  if (word == "select") setDrawMode(0);
  else if (word == "pen") setDrawMode(1);
  else if (word == "eraser") setDrawMode(2);
  if (word == "eraser") return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (currentSet_) currentSet_->hideEraser();
}

int DrawManager::currentDrawMode() const { return const_cast<DrawManager*>(this)->modeSlot(); }

void DrawManager::setPen(int brushType, float width, quint32 color) {
  std::lock_guard<std::mutex> lock(mutex_);
  brushType_ = brushType;
  penWidth_ = width;
  penColor_ = color;
  applyPenParams();
}

void DrawManager::setEraserSize(float width, float height) {
  std::lock_guard<std::mutex> lock(mutex_);
  eraserWidth_ = width;
  eraserHeight_ = height;
  if (currentSet_) currentSet_->reloadEraserItems();
}

int DrawManager::brushType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return brushType_;
}
float DrawManager::penWidth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return penWidth_;
}
quint32 DrawManager::penColor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return penColor_;
}
float DrawManager::eraserWidth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return eraserWidth_;
}
float DrawManager::eraserHeight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return eraserHeight_;
}

// ---- requests ----

void DrawManager::clear(const std::string& key, bool all) {
  LOGS_INFO << "DrawManager::clear()----key=" << key << ", all=" << (all ? "true" : "false")
            << std::endl;
  if (all) {
    clearAll();
  } else if (!key.empty()) {
    clearSceneSet(key);
  } else if (currentSet_) {
    std::lock_guard<std::mutex> lock(mutex_);
    endStrokeUnderWay(false);  // its step comes back whole with the clear's undo
    currentSet_->clear();
  }
}

void DrawManager::clearPagesOf(DrawSceneSet* set) {
  QGraphicsView* v = view();
  const bool shown = v && set->holds(static_cast<DrawScene*>(v->scene()));
  if (set->holds(strokePage_)) endPenStroke(false);  // it goes with the ink
  set->clearPages();
  if (shown && v->scene() != set->currentScene()) showSceneSet(set);
}

void DrawManager::clearSceneSet(const std::string& kind) {
  std::vector<std::string> keys;
  bool found = false;
  for (const ClearRow& row : clearTable()) {
    if (kind != row.kind) continue;
    keys.assign(row.keys.begin(), row.keys.end());
    found = true;
    break;
  }
  if (!found && sceneSets_->count(kind)) keys.push_back(kind);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& key : keys)
      if (DrawSceneSet* set = sceneSet(key)) clearPagesOf(set);
  }
  if (kind == "platform") WndController::instance().clearImageWindows();
}

void DrawManager::clearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : *sceneSets_) clearPagesOf(entry.second);
}

void DrawManager::undo() {
  LOGS_INFO << "DrawManager::undo()----" << std::endl;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!currentSet_) return;
  endStrokeUnderWay(false);
  currentSet_->currentScene()->undo();
}

void DrawManager::redo() {
  LOGS_INFO << "DrawManager::redo()----" << std::endl;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!currentSet_) return;
  endStrokeUnderWay(false);
  currentSet_->currentScene()->redo();
}

void DrawManager::gotoPage(int index, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  DrawSceneSet* set = sceneSet(key);
  if (!set) set = currentSet_;
  if (!set) return;
  // Another set's page, or another page of the set in front, comes to the view.
  if (set != currentSet_ || (index > 0 && index != set->currentPage())) endStrokeUnderWay(true);
  set->gotoPage(index);
  // With no pages for the window in front the view keeps showing none of them.
  if (currentSet_) showSceneSet(set);
}

void DrawManager::nextPage() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!currentSet_) return;
  endStrokeUnderWay(true);
  currentSet_->nextPage();
  showSceneSet(currentSet_);
}

void DrawManager::prevPage() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!currentSet_) return;
  if (currentSet_->currentPage() > 1) endStrokeUnderWay(true);
  currentSet_->prevPage();
  showSceneSet(currentSet_);
}

void DrawManager::setMousePassThrough(bool on) {
  if (window_) window_->setPassThrough(on);
}
