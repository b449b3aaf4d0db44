#include <QEvent>

#include <cstdlib>
#include <string>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/filter_support.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"

QmlEventFilter::~QmlEventFilter() = default;
PenEventFilter::~PenEventFilter() = default;
EraserEventFilter::~EraserEventFilter() = default;

namespace {

using filter_support::member;
using filter_support::parseData;
using filter_support::publish;
using filter_support::usage;

// "ff8b00" → 0xff8b00; a text that is not hexadecimal (also in part) gives 0.
int64_t parseColour(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 16);
  if (*end != '\0' || text[0] == '-' || text[0] == '+' || text[0] == ' ') return 0;
  return v;
}

}  // namespace

bool PenEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  const Json::Value data = parseData(e->data);
  WndController& hub = WndController::instance();
  PenEraserState& state = hub.currentPenEraserState();
  if (e->cid == "onColorChanged") {
    const std::string colour = member(data, "color");
    state.color = parseColour(colour);
    state.colorWeb = "#" + colour;
    usage("0000009A", "#" + colour);
  } else if (e->cid == "onThicknessChanged") {
    const std::string t = member(data, "thickness");
    if (t == "t1") usage("00000023"), state.thickness = 3.0, state.thicknessIndex = 1;
    else if (t == "t2") usage("00000024"), state.thickness = 5.0, state.thicknessIndex = 2;
    else if (t == "t3") usage("00000025"), state.thickness = 8.0, state.thicknessIndex = 3;
  } else if (e->cid == "onBrushTypeChanged") {
    const std::string b = member(data, "brush");
    if (b == "b1") state.type = 4;
    else if (b == "b2") state.type = 3;
  }
  const PenEraserState now = hub.penEraserStateCopy();
  DrawManager::instance().setPen(now.type, static_cast<float>(now.thickness),
                                 static_cast<quint32>(now.color & 0xFFFFFFFF));
  MqClientManager::instance().sendPenEraserState("pen");
  hub.updatePenState();
  return true;
}

bool EraserEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  WndController& hub = WndController::instance();
  if (e->cid == "onThicknessChanged") {
    const Json::Value data = parseData(e->data);
    PenEraserState& state = hub.currentPenEraserState();
    const float s = hub.dpiScale();
    const std::string t = member(data, "thickness");
    if (t == "e1") {
      state.eraserWidth = static_cast<int>(s * 38.0f);
      state.eraserHeight = static_cast<int>(s * 46.0f);
      state.eraserIndex = 1;
    } else if (t == "e2") {
      state.eraserWidth = static_cast<int>(s * 115.0f);
      state.eraserHeight = static_cast<int>(s * 137.0f);
      state.eraserIndex = 2;
    }
    const PenEraserState now = hub.penEraserStateCopy();
    DrawManager::instance().setEraserSize(static_cast<float>(now.eraserWidth),
                                          static_cast<float>(now.eraserHeight));
    MqClientManager::instance().sendPenEraserState("eraser");
    hub.updatePenState();
  } else if (e->cid == "doClear") {
    const int id = hub.ctrlWndId();
    if (id == 0) {
      publish("toolbar", "{\"directives\":\"clear\",\"arg\":{}}");
      hub.switchTools("pen");
    } else if (id == 1) {
      publish("ebook", "{\"directives\":\"clear\",\"arg\":{}}");
    } else {
      DrawManager::instance().clear("", false);
      hub.switchTools("select");
    }
  } else if (e->cid == "areaClear") {
    publish("toolbar", "{\"directives\":\"areaClean\",\"arg\":{}}");
  }
  return false;
}
