#include "apps/classbar/src/toolbar/draw/draw_manager.h"

#include <QEvent>
#include <QVariant>

#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "common/cm_string.h"
#include "logging/log_stream.h"

namespace {
DrawManager g_drawManager;
}  // namespace

DrawManager& DrawManager::instance() { return g_drawManager; }

DrawManager::DrawManager() = default;
// The window belongs to the process; it is never closed.
DrawManager::~DrawManager() = default;

void DrawManager::init() {
  if (window_) return;
  window_ = new DrawWindow;
  window_->show();
  initEngine();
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

bool DrawManager::event(QEvent* event) {
  if (event->type() == eventType(GOTO_PAGE)) {
    auto* e = static_cast<BaseEvent*>(event);
    LOGS_INFO << "DrawManager::event()----GOTO_PAGE page=" << e->value().toInt()
              << ", key=" << e->value2().toString().toStdString() << std::endl;
    return false;
  }
  if (event->type() == eventType(CLEAR_SCREEN)) {
    auto* e = static_cast<BaseEvent*>(event);
    clear(e->value().toString().toStdString(), e->value2().toBool());
    return false;
  }
  return QObject::event(event);
}

void DrawManager::onMouseInput(const DrawInput&) {}

void DrawManager::onCtrlWndChanged(const std::string& title, const std::string& className) {
  LOGS_INFO << "DrawManager::onCtrlWndChanged()----title=" << title << ", class=" << className
            << std::endl;
}

int& DrawManager::modeSlot() {
  const int id = WndController::instance().ctrlWndId();
  return id == 0 ? drawModeBoard_ : id == 2 ? drawModeSlideShow_ : drawModeOther_;
}

void DrawManager::setDrawMode(int mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  modeSlot() = mode;
}

void DrawManager::setDrawModeByName(const std::string& word) {
  if (word == "select") setDrawMode(0);
  else if (word == "pen") setDrawMode(1);
  else if (word == "eraser") setDrawMode(2);
}

int DrawManager::currentDrawMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return const_cast<DrawManager*>(this)->modeSlot();
}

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

void DrawManager::clear(const std::string& key, bool all) {
  LOGS_INFO << "DrawManager::clear()----key=" << key << ", all=" << (all ? "true" : "false")
            << std::endl;
}

void DrawManager::undo() { LOGS_INFO << "DrawManager::undo()----" << std::endl; }

void DrawManager::redo() { LOGS_INFO << "DrawManager::redo()----" << std::endl; }

void DrawManager::setMousePassThrough(bool on) {
  if (window_) window_->setPassThrough(on);
}
