#pragma once
// What the overlay's Qt tests share: one QGuiApplication for the test program, a
// record of Qt's warnings (any warning fails the test) and bounded waiting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <functional>

#include "platform/qt/dpi_awareness.h"

namespace slidehud_test {

inline QMutex g_warnings_mutex;
inline QStringList g_warnings;

inline void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  QMutexLocker lock(&g_warnings_mutex);
  g_warnings << text;
}

inline QGuiApplication* app() {
  static int argc = 1;
  static char name[] = "slidehud_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* instance = [] {
    qInstallMessageHandler(recordMessage);
    platform::make_dpi_aware();
    return new QGuiApplication(argc, argv);
  }();
  return instance;
}

inline QStringList takeWarnings() {
  QMutexLocker lock(&g_warnings_mutex);
  QStringList out = g_warnings;
  g_warnings.clear();
  return out;
}

// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
inline bool waitFor(const std::function<bool()>& done, int ms = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

inline void spin(int ms) {
  waitFor([] { return false; }, ms);
}

// Fails the test on any warning Qt or a page wrote while it ran.
class QtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    takeWarnings();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList warnings = takeWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
  }
};

}  // namespace slidehud_test
