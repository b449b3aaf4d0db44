#include <QCoreApplication>
#include <QEvent>

#include <string>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/filter_support.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/util/json_template.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"

SceneToolbarEventFilter::~SceneToolbarEventFilter() = default;

namespace {

using filter_support::publish;
using filter_support::usage;

// The page's scale or height, inserted bare as the directive's mode; a text that is
// not a number would break the JSON, so it is refused.
void publishMode(const char* type, const char* directive, const QString& data) {
  const std::string value = data.toStdString();
  if (!isJsonNumber(value)) {
    LOGS_ERROR << "SceneToolbarEventFilter::event()----" << directive << " is not a number: "
               << value << std::endl;
    return;
  }
  publish(type, fillJsonTemplate(std::string("{\"directives\":\"") + directive +
                                     "\",\"arg\":{\"mode\":%1}}",
                                 {JsonArg::raw(value)}));
}

}  // namespace

bool SceneToolbarEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  const QString& cid = e->cid;
  WndController& hub = WndController::instance();
  MqClientManager& mq = MqClientManager::instance();
  if (cid == "btnLogo") {
    usage("00000020");
  } else if (cid == "btnSelect") {
    usage("0000000A");
    mq.sendPenEraserState("select");
    DrawManager::instance().setDrawMode(0);
  } else if (cid == "btnPen") {
    usage("0000000B", filter_support::penOid(hub.penEraserStateCopy()));
    mq.sendPenEraserState("pen");
    DrawManager::instance().setDrawMode(1);
  } else if (cid == "btnEraser") {
    usage("0000000C", std::to_string(hub.penEraserStateCopy().eraserIndex));
    mq.sendPenEraserState("eraser");
    DrawManager::instance().setDrawMode(2);
  } else if (cid == "btnInteract") {
    usage("0000000E");
  } else if (cid == "btnFocus") {
    if (hub.ctrlWndId() == 1) publish("ebook", "{\"directives\":\"DoFocus\",\"arg\":{}}");
    else hub.openSpotlight(false);
  } else if (cid == "btnSubject") {
  } else if (cid == "btnMore") {
    usage("0000000F");
  } else if (cid == "btnPPT") {
    hub.onPptIconClick(QString());
  } else if (cid == "btnWhiteboard") {
    usage("00000015");
  } else if (cid == "btnBaiban") {
    publish("AIboard", "{\"directives\":\"openWhiteboard\"}");
  } else if (cid == "btnHome") {
    publish("ActiveTeaching", "{}");
  } else if (cid == "c_height") {
    publishMode("omraHeight", "c_height", e->data);
  } else if (cid == "c_scale") {
    publishMode("omraScale", "c_scale", e->data);
  } else if (cid == "btnEBook") {
    hub.switchTools("select");
    publish("OpenEBook", "{}");
  } else if (cid == "btnUndo") {
    usage("0000002D");
    if (hub.ctrlWndId() == 0) publish("toolbar", "{\"directives\":\"undo\",\"arg\":{}}");
    DrawManager::instance().undo();
  } else if (cid == "onVisibilityChanged") {
    bool ok = false;
    const int shown = e->data.toInt(&ok);
    postValueEvent(&hub, SET_OWNER_TOPMOST, ok && shown == 1);
  }
  return false;
}
