#include <QEvent>

#include <string>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/filter/filter_support.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/util/process_util.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/paths.h"

MoreEventFilter::~MoreEventFilter() = default;

namespace {

using filter_support::publish;
using filter_support::usage;

// The page hid the strip before asking for the focus tool; when the tool neither
// runs nor starts, the strip comes back at once, and when its window does not show,
// soon after.
void openFocusTool(WndController& hub) {
  if (hub.openSpotlight(false)) {
    hub.awaitFocusWindow();
    return;
  }
  LOGS_ERROR << "MoreEventFilter::event()----the focus tool did not start, the toolbar shows again"
             << std::endl;
  postValueEvent(&hub, SET_TOOLBAR_VISIBLE, 1);
}

// Starts the writing board, owned by the drawing window, and expands it (a board
// that already runs ends the second start itself and expands on the message).
void openWritingBoard(WndController& hub) {
  const std::string path = platform::program_dir() + "/../../overlayboard/overlayboard";
  const bool started = ProcessUtil::StartProcess(
      path, {std::to_string(DrawManager::instance().drawWindowId()), " --processname=overlayboard"},
      true);
  if (!started)
    LOGS_ERROR << "MoreEventFilter::event()----the writing board did not start: " << path
               << std::endl;
  publish("toolbar", "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"1\"}}");
  if (started) usage("000000CC");
  hub.switchTools("select");
}

}  // namespace

bool MoreEventFilter::event(QEvent* event) {
  if (event->type() != eventType(QML_EVENT)) return false;
  auto* e = static_cast<QmlEvent*>(event);
  const QString& cid = e->cid;
  WndController& hub = WndController::instance();
  if (cid == "btnFocus") {
    openFocusTool(hub);
  } else if (cid == "btnUndo") {
    usage("0000002D");
    const int id = hub.ctrlWndId();
    if (id == 0) publish("toolbar", "{\"directives\":\"undo\",\"arg\":{}}");
    else if (id == 1) publish("ebook", "{\"directives\":\"undo\",\"arg\":{}}");
    DrawManager::instance().undo();
  } else if (cid == "btnRedo") {
    usage("000000CF");
    publish("toolbar", "{\"directives\":\"redo\",\"arg\":{}}");
    DrawManager::instance().redo();
  } else if (cid == "btnPhoto") {
    usage("00000036");
    publish("OpenPlatform", "{}");
  } else if (cid == "btnRecord") {
    usage("00000037");
    hub.openAiRecording();
  } else if (cid == "btnTimer") {
    usage("00000066");
    publish("OpenTimer", "{}");
    hub.switchTools("select");
  } else if (cid == "btnSlideBoard") {
    openWritingBoard(hub);
  }
  return false;
}
