#include "platform/qt/keep_on_top.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/x11/keep_on_top.h"

namespace platform {

bool keep_on_top(QWindow* window) {
  if (!window) return false;
  const Qt::WindowFlags wanted = Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
  if ((window->flags() & wanted) != wanted) window->setFlags(window->flags() | wanted);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  const WId id = window->winId();
  if (!keep_window_on_top(id)) return false;
  QObject::connect(window, &QObject::destroyed, [id] { release_window_from_top(id); });
  return true;
}

}  // namespace platform
