// The screen picture that questions and screen sharing send to the class.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>


#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/util/img_utils.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "logging/log_stream.h"
#include "platform/clock.h"
#include "platform/qt/screen_grabber.h"
#include "platform/x11/compositor.h"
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

// What the screen shows in each window's area.
std::vector<QImage> screenAreas(const std::vector<QWindow*>& windows) {
  std::vector<QImage> out;
  QScreen* screen = QGuiApplication::primaryScreen();
  for (QWindow* w : windows) {
    const QRect r = w->geometry();
    out.push_back(screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage()
                         : QImage());
  }
  return out;
}

// A compositor paints the screen after the X server has unmapped a window: until then
// the window's pixels stay. Waits until every area shows something else, at most until
// the deadline.
bool waitForRepaint(const std::vector<QWindow*>& windows, const std::vector<QImage>& before,
                    const std::chrono::steady_clock::time_point& deadline) {
  for (;;) {
    const std::vector<QImage> now = screenAreas(windows);
    bool changed = true;
    for (size_t i = 0; i < now.size(); ++i)
      if (!before[i].isNull() && now[i] == before[i]) changed = false;
    if (changed) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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
  const bool onX = QGuiApplication::platformName() == "xcb";
  const bool composited = onX && platform::compositing_manager_running();
  // The page's windows (strip, fold tab, dialogs) and, under a compositor, what the
  // screen shows in their areas now.
  std::vector<QWindow*> pageWindows;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->isVisible() && qobject_cast<QQuickWindow*>(w)) pageWindows.push_back(w);
  const std::vector<QImage> shownAreas = composited ? screenAreas(pageWindows) : std::vector<QImage>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUnmapWaitMs);

  sendToHub(SET_TOOLBAR_VISIBLE, 0);
  // What the hide took away must be off the screen before the grab, or the picture
  // shows it; the overlay's ink stays in the picture.
  std::vector<QWindow*> hiddenWindows;
  std::vector<QImage> hiddenAreas;
  std::vector<std::uint64_t> hiddenIds;
  for (size_t i = 0; i < pageWindows.size(); ++i) {
    QWindow* w = pageWindows[i];
    if (w->isVisible() || !w->handle()) continue;
    hiddenWindows.push_back(w);
    hiddenIds.push_back(static_cast<std::uint64_t>(w->winId()));
    if (composited) hiddenAreas.push_back(shownAreas[i]);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  bool gone = platform::wait_until_unmapped(hiddenIds, std::max<int>(0, static_cast<int>(left.count())));
  if (gone && composited) gone = waitForRepaint(hiddenWindows, hiddenAreas, deadline);
  if (!gone && onX)
    LOGS_WARN << "InteractManager::captureScreen()----the toolbar was still on the screen after "
              << kUnmapWaitMs << " ms" << std::endl;

  const QImage picture = platform::ScreenGrabber::instance()->grab();
  // The picture is taken: the strip comes back as it was (shown, or folded behind its
  // tab, or not at all) while the picture is written.
  if (before == StripState::Shown) sendToHub(SET_TOOLBAR_VISIBLE, 1);
  else if (before == StripState::Folded) sendToHub(SET_TOOLBAR_STATE, 0, QString());
  LOGS_INFO << "interact_dlg----互动发题截屏结束，显示工具栏！！" << std::endl;

  std::string fault;
  if (picture.isNull()) fault = "the screen grab gave no picture";
  else if (!picture.save(QString::fromStdString(full), "JPG")) fault = "cannot write " + full;
  else if (!CImgUtils::Reencode(cut, full, {CImgUtils::kJpegQuality, 20}))
    fault = "cannot re-encode " + full + " to " + cut;
  if (!fault.empty()) {
    LOGS_ERROR << "InteractManager::captureScreen()----" << fault << std::endl;
    return std::string();
  }
  return cut;
}
