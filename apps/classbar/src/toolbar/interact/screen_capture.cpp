// The screen picture that questions and screen sharing send to the class.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/util/img_utils.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/clock.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/window_mapped.h"

namespace {

// How long the grab waits for the X server to take the toolbar's windows away.
constexpr int kUnmapWaitMs = 500;

enum class StripState { Shown, Folded, Hidden };

// The strip as the teacher sees it; without a page (tests of the hub) it counts as shown.
StripState stripState() {
  auto* root = qobject_cast<QWindow*>(QmlController::instance().rootObject());
  if (!root) return StripState::Shown;
  if (root->isVisible()) return StripState::Shown;
  auto* tab = root->findChild<QWindow*>("topWindow");
  return tab && tab->isVisible() ? StripState::Folded : StripState::Hidden;
}

void sendToHub(AppEventType type, const QVariant& v1, const QVariant& v2 = QVariant()) {
  BaseEvent event(type);
  event.setValue(v1);
  if (v2.isValid()) event.setValue2(v2);
  QCoreApplication::sendEvent(&WndController::instance(), &event);
}

std::vector<QWindow*> shownWindows() {
  std::vector<QWindow*> out;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->isVisible()) out.push_back(w);
  return out;
}

}  // namespace

std::string InteractManager::captureScreen() {
  QDir::current().mkpath("cache");
  const QString dir = QDir::current().absoluteFilePath("cache");
  const std::string full = (dir + "/fullscreen_cut.jpg").toStdString();
  const std::string cut =
      (dir + "/screen_cut_" + QString::number(platform::monotonic_ms()) + ".jpg").toStdString();

  LOGS_INFO << "interact_dlg----互动发题截屏，隐藏工具栏！！" << std::endl;
  const StripState before = stripState();
  const std::vector<QWindow*> shown = shownWindows();
  sendToHub(SET_TOOLBAR_VISIBLE, 0);
  // The windows the hide took away (strip, fold tab, dialogs) must be off the screen
  // before the grab, or the picture shows them; the overlay's ink stays in it.
  std::vector<std::uint64_t> hidden;
  for (QWindow* w : QGuiApplication::allWindows())
    if (!w->isVisible() && w->handle() &&
        std::find(shown.begin(), shown.end(), w) != shown.end())
      hidden.push_back(static_cast<std::uint64_t>(w->winId()));
  if (!platform::wait_until_unmapped(hidden, kUnmapWaitMs) &&
      QGuiApplication::platformName() == "xcb")
    LOGS_WARN << "InteractManager::captureScreen()----the toolbar was still on the screen after "
              << kUnmapWaitMs << " ms" << std::endl;

  const QImage picture = platform::ScreenGrabber::instance()->grab();
  std::string fault;
  if (picture.isNull()) fault = "the screen grab gave no picture";
  else if (!picture.save(QString::fromStdString(full), "JPG")) fault = "cannot write " + full;
  else if (!CImgUtils::Reencode(cut, full, {cv::IMWRITE_JPEG_QUALITY, 20}))
    fault = "cannot re-encode " + full + " to " + cut;

  // The strip comes back as it was: shown, or folded behind its tab, or not at all.
  if (before == StripState::Shown) sendToHub(SET_TOOLBAR_VISIBLE, 1);
  else if (before == StripState::Folded) sendToHub(SET_TOOLBAR_STATE, 0, QString());
  LOGS_INFO << "interact_dlg----互动发题截屏结束，显示工具栏！！" << std::endl;
  if (!fault.empty()) {
    LOGS_ERROR << "InteractManager::captureScreen()----" << fault << std::endl;
    return std::string();
  }
  return cut;
}
