#include "platform/qt/keep_on_top.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/x11/keep_on_top.h"

namespace platform {

namespace {
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
}  // namespace

bool keep_on_top(QWindow* window, std::uint64_t owner) {
  if (!window) return false;
  const Qt::WindowFlags wanted = Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
  if ((window->flags() & wanted) != wanted) window->setFlags(window->flags() | wanted);
  if (!onX11()) {
    if (RecordingKeepOnTop::active()) keep_window_on_top(window->winId(), owner);
    return false;
  }
  const WId id = window->winId();
  if (!keep_window_on_top(id, owner)) return false;
  static const char kReleaseOnDestroy[] = "_platform_release_on_destroy";
  if (!window->property(kReleaseOnDestroy).toBool()) {
    window->setProperty(kReleaseOnDestroy, true);
    QObject::connect(window, &QObject::destroyed, [id] { release_window_from_top(id); });
  }
  return true;
}

void release_from_top(QWindow* window) {
  if (!window || (!onX11() && !RecordingKeepOnTop::active())) return;
  release_window_from_top(window->winId());
}

}  // namespace platform
