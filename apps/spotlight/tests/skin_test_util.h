#pragma once
// Small helpers of the focus tool's tests: a QApplication for the test program, skin
// files written into a private folder that is the skin window layer's resource path.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "apps/spotlight/skinwin/paint_manager.h"
#include "common/qt/pointer_guard.h"
#include "platform/qt/dpi_awareness.h"

namespace spotlight_test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "spotlight_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    platform::make_dpi_aware();
    auto* made = new QApplication(argc, argv);
    PointerGuard::install();  // as the program's main does
    return made;
  }();
  return *instance;
}

// Processes events until `done` or the time is up; `done`'s last answer. The default
// bounds what the machine does (a fade's ticks on a loaded or sanitized build).
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void pumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A private skin folder made the resource path for the life of the object.
class SkinDir {
 public:
  SkinDir() { skinwin::PaintManager::setResourcePath(dir_.path()); }
  ~SkinDir() { skinwin::PaintManager::setResourcePath(QString()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& text) const {
    QDir().mkpath(QFileInfo(path(name)).path());
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace spotlight_test
