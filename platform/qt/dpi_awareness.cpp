#include "platform/qt/dpi_awareness.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace platform {

namespace {

// Factors Qt applies to every screen even with its high-DPI scaling off; it reads
// them once, while the application object is made.
constexpr const char* kGlobalFactors[] = {"QT_SCALE_FACTOR", "QT_DEVICE_PIXEL_RATIO"};

bool g_aware = false;
bool g_putBackQueued = false;
std::vector<std::pair<const char*, QByteArray>>& heldFactors() {
  static std::vector<std::pair<const char*, QByteArray>> held;
  return held;
}

// Called once the application object exists, when Qt has read its scaling.
void putBackFactors() {
  for (const auto& [name, value] : heldFactors()) qputenv(name, value);
  heldFactors().clear();
}

}  // namespace

bool make_dpi_aware() {
  if (QCoreApplication::instance()) return g_aware;
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  for (const char* name : kGlobalFactors) {
    if (!qEnvironmentVariableIsSet(name)) continue;
    heldFactors().emplace_back(name, qgetenv(name));
    qunsetenv(name);
  }
  if (!heldFactors().empty() && !g_putBackQueued) {
    g_putBackQueued = true;
    qAddPreRoutine(putBackFactors);
  }
  g_aware = true;
  return true;
}

}  // namespace platform
