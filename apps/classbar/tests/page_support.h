#pragma once
// The real toolbar page, loaded offscreen through WndController::init with a 96-dpi
// (or other) fake screen. Any QML warning fails the test. One application and one
// page per process.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "apps/classbar/tests/hub_support.h"
#include "common/qt/pointer_guard.h"
#include "platform/qt/display_info.h"
#include "platform/qt/dpi_awareness.h"

namespace tbtest {

// The pen state a click on the orange swatch publishes from the default pen (96 dpi).
inline constexpr const char kOrangePenState[] =
    "{\"directives\":\"pen\",\"arg\":{\t\t\"pen\":{\"type\":4,\"thicknessIndex\":1,"
    "\"thickness\":3.000000,\"color\":16747264,\"colorWeb\":\"#ff8b00\"},\t\t\"eraser\":"
    "{\"width\":38,\"height\":46,\"index\":1}}}";

inline std::vector<std::string>& qmlWarnings() {
  static std::vector<std::string> w;
  return w;
}

// Messages of the page (its files, QML and script errors); the platform plugin's
// own remarks are not the page's.
inline void recordQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  const QString file = QString::fromUtf8(context.file ? context.file : "");
  if (text.contains("qrc:/") || text.contains("QML") || file.startsWith("qrc:/") ||
      text.contains("ReferenceError") || text.contains("TypeError"))
    qmlWarnings().push_back(text.toStdString());
}

inline QApplication& pageApp() {
  static int argc = 1;
  static char arg0[] = "classbar";
  static char* argv[] = {arg0, nullptr};
  static QApplication* app = [] {
    platform::make_dpi_aware();
    auto* made = new QApplication(argc, argv);
    PointerGuard::install();  // as the toolbar's main does
    return made;
  }();
  return *app;
}

// Loads the page once per process. Every call sets the screen's dots per inch; when
// they changed, the hub's display set-up runs again, so the page has the caller's
// scale whichever case loaded it first.
inline QQuickWindow* loadPage(qreal dpi = 96.0) {
  static QQuickWindow* root = nullptr;
  static platform::FakeDisplayInfo display(QRect(0, 0, 1920, 1080), dpi);
  if (root) {
    if (display.logicalDpiX() != dpi) {
      display.setDpi(dpi);
      WndController::instance().setupDisplay();
    }
    return root;
  }
  qInstallMessageHandler(recordQtMessage);
  QApplication& app = pageApp();
  display.setDpi(dpi);
  display.setAvailableGeometry(QRect(0, 0, 1920, 1040));
  platform::DisplayInfo::install(&display);
  static platform::SimulatedDesktop desktop;
  WndController::instance().setDesktopWindows(&desktop);
  LogLines::install();
  WndController::instance().init(&app);
  root = qobject_cast<QQuickWindow*>(QmlController::instance().rootObject());
  return root;
}

// Deletes the page with its engine once the tests are done, so that what only the
// engine's script heap refers to is freed before the leak checker looks.
class PageUnloader : public ::testing::Environment {
 public:
  void TearDown() override {
    QQmlApplicationEngine* engine = QmlController::instance().engine();
    if (!engine || done_) return;
    done_ = true;
    WndController::instance().setRootObject(nullptr);
    delete engine;
  }

 private:
  bool done_ = false;
};
inline ::testing::Environment* const kPageUnloader =
    ::testing::AddGlobalTestEnvironment(new PageUnloader);

inline QQuickItem* findItem(QQuickItem* parent, const QString& name) {
  if (parent->objectName() == name) return parent;
  for (QQuickItem* child : parent->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

inline QQuickItem* item(QQuickWindow* window, const char* name) {
  return findItem(window->contentItem(), name);
}

// A press and release at the item's centre, through the window's input.
inline void click(QQuickItem* target) {
  ASSERT_TRUE(target);
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(target->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

inline QQuickWindow* openDialog(QQuickWindow* root) {
  return qobject_cast<QQuickWindow*>(root->property("dlg").value<QObject*>());
}

// Delivers what the page posted to the filters.
inline void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a page test starts from, whatever the cases before it did: the page loaded at
// `dpi`, the strip unfolded, no dialog open, the pens as at start, nothing watched in
// front (id 32) and the strip placed for that, the stores as in a fresh process.
class FreshPage {
 public:
  explicit FreshPage(qreal dpi = 96.0) : root(loadPage(dpi)) {
    if (!root) return;
    QMetaObject::invokeMethod(root, "destroyChildDlg");
    // A case before may have left the strip folded behind its tab.
    QMetaObject::invokeMethod(root, "setToolbarFoldState", Q_ARG(QVariant, true));
    WndController::instance().resetPenStates();
    if (WndController::instance().ctrlWndId() != 32)
      QCoreApplication::postEvent(&WndController::instance(), new CtrlWndChangedEvent(32, 0, "", ""));
    settle();
    // The hub places the strip for a full-screen window in front (or none) at its next
    // 200 ms check: a case before may have left one in front, so the check runs now.
    WndController::instance().checkFullScreenState();
  }
  FreshStores stores;  // before the page's state, which reads them
  QQuickWindow* root;
};

}  // namespace tbtest
