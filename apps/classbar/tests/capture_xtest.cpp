// The interaction screen capture on a real X desktop (Xvfb with openbox, without and
// with the xcompmgr compositor): the picture shows no pixel of the toolbar's strip or
// fold tab where they were, and the strip comes back as it was, shown or folded.
// Also there: an interaction word of a type the toolbar does not know maps no window,
// and the hub's raising of the page's root window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <set>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/classbar/src/toolbar/ipc/mq/mq_client_manager.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "apps/classbar/tests/test_support.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/x11/tests/test_window.h"
#include "platform/x11/window_ops.h"
#include "testsupport/screen_probe.h"
#include "testsupport/x_session.h"

using namespace tbtest;

namespace {

constexpr std::uint32_t kStripWhite = 0xFFFFFF;

// The strip's white in an area of a picture: how many pixels.
int whiteIn(const QImage& img, const testsupport::ScreenRect& r) {
  int n = 0;
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, img.height()); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, img.width()); ++x)
      if (qRed(img.pixel(x, y)) > 215 && qGreen(img.pixel(x, y)) > 215 && qBlue(img.pixel(x, y)) > 215)
        ++n;
  return n;
}

class CaptureXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session = new testsupport::XSession;
    if (!session->start()) {
      error = "X session: " + session->error();
      return;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char arg0[] = "classbar";
    static char* argv[] = {arg0, nullptr};
    platform::make_dpi_aware();
    app = new QApplication(argc, argv);
    WndController::instance().setDesktopWindows(&desktop);
    LogLines::install();
    WndController::instance().init(app);
    root = qobject_cast<QQuickWindow*>(QmlController::instance().rootObject());
    if (!root) error = "the page did not load";
  }
  static void TearDownTestSuite() {
    // The window and compositor watchers end with the event loop, as in the program.
    if (app) {
      QTimer::singleShot(0, app, &QCoreApplication::quit);
      app->exec();
      WndController::instance().setRootObject(nullptr);
      QmlController::instance().releaseEngine();
      delete DrawManager::instance().drawWindow();  // the program leaves it to the exit
    }
    delete session;
    session = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(work.isValid());
    QDir::setCurrent(work.path());
    tab = root->findChild<QWindow*>("topWindow");
    ASSERT_TRUE(tab);
  }

  // Shows the strip unfolded (or folded) and waits until the screen has it.
  void place(bool folded) {
    QMetaObject::invokeMethod(root, "setToolbarVisible", Q_ARG(QVariant, 1));
    if (folded) QMetaObject::invokeMethod(root, "setToolbarState", Q_ARG(QVariant, 0), Q_ARG(QVariant, ""));
    ASSERT_TRUE(waitUntil([&] {
      stripRect = testsupport::windowRect(root->winId());
      tabRect = testsupport::windowRect(tab->winId());
      const auto screen = testsupport::grabScreen();
      return screen.count(kStripWhite, tabRect, 30) > tabRect.width * tabRect.height / 4 &&
             (folded || screen.count(kStripWhite, stripRect, 30) > stripRect.width * stripRect.height / 4);
    }, 5000));
  }

  // Captures and checks that neither the strip nor its tab shows in the picture.
  void captureShowsNoToolbar() {
    const std::string path = InteractManager::instance().captureScreen();
    ASSERT_FALSE(path.empty());
    const QImage full(work.path() + "/cache/fullscreen_cut.jpg");
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(full.size(), QSize(1920, 1080));
    EXPECT_EQ(whiteIn(full, stripRect), 0);
    EXPECT_EQ(whiteIn(full, tabRect), 0);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(1920, 1080));
  }

  static testsupport::XSession* session;
  static QApplication* app;
  static QQuickWindow* root;
  static std::string error;
  static platform::SimulatedDesktop desktop;
  QWindow* tab = nullptr;
  QTemporaryDir work;
  testsupport::ScreenRect stripRect, tabRect;
};

testsupport::XSession* CaptureXTest::session = nullptr;
QApplication* CaptureXTest::app = nullptr;
QQuickWindow* CaptureXTest::root = nullptr;
std::string CaptureXTest::error;
platform::SimulatedDesktop CaptureXTest::desktop;

}  // namespace

TEST_F(CaptureXTest, WithoutCompositorTheStripIsOffThePictureAndComesBackAsItWas) {
  session->stopCompositor();
  place(false);
  captureShowsNoToolbar();
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(tab->isVisible());

  place(true);
  captureShowsNoToolbar();
  EXPECT_FALSE(root->isVisible());  // still folded
  EXPECT_TRUE(tab->isVisible());
  EXPECT_FALSE(root->property("unfolded").toBool());
}

TEST_F(CaptureXTest, WithCompositorTheStripAndAnOpenDialogAreOffThePicture) {
  ASSERT_TRUE(session->startCompositor()) << session->error();
  place(false);
  captureShowsNoToolbar();
  EXPECT_TRUE(root->isVisible());

  // A question from another program while the interaction dialog is open.
  QVariant opened;
  QMetaObject::invokeMethod(root, "openDialog", Q_RETURN_ARG(QVariant, opened),
                            Q_ARG(QVariant, "dialog/Interact.qml"),
                            Q_ARG(QVariant, QVariant::fromValue<QObject*>(root->findChild<QQuickItem*>("btnInteract"))));
  auto* dlg = qobject_cast<QWindow*>(opened.value<QObject*>());
  ASSERT_TRUE(dlg);
  testsupport::ScreenRect dlgRect;
  ASSERT_TRUE(waitUntil([&] {
    dlgRect = testsupport::windowRect(dlg->winId());
    return dlg->isVisible() && !dlgRect.empty() &&
           testsupport::grabScreen().count(kStripWhite, dlgRect, 30) > dlgRect.width * dlgRect.height / 4;
  }, 5000));
  const std::string path = InteractManager::instance().captureScreen();
  ASSERT_FALSE(path.empty());
  const QImage full(work.path() + "/cache/fullscreen_cut.jpg");
  EXPECT_EQ(whiteIn(full, dlgRect), 0);
  EXPECT_EQ(whiteIn(full, stripRect), 0);
  session->stopCompositor();
}

// While no scene is up, raising the root window kept by setRootOwner puts it on top,
// also above another program's window that asked to stay above the others.
TEST_F(CaptureXTest, RaisingTheRootWindowPutsItAboveAnotherProgramsWindow) {
  WndController& hub = WndController::instance();
  ASSERT_FALSE(hub.isScene());
  QWindow window;  // a root window that nothing keeps on top by itself
  window.setGeometry(200, 200, 300, 200);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }, 5000));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto stackIndex = [&](xcb_window_t w) { return x11test::serverStackIndex(c, w); };
  x11test::WindowSpec spec;
  spec.className = "OtherProgram";
  const xcb_window_t other = x11test::createWindow(c, spec);
  ASSERT_TRUE(waitUntil([&] { return platform::set_window_above(other, true); }, 5000));
  const auto otherOnTop = [&] { return stackIndex(other) > stackIndex(window.winId()); };
  ASSERT_TRUE(waitUntil(otherOnTop, 5000));
  waitUntil([] { return false; }, 300);  // the window manager has settled
  ASSERT_TRUE(otherOnTop());

  hub.setRootObject(&window);
  hub.setRootOwner(true);
  hub.raiseRootWindow();
  EXPECT_TRUE(waitUntil([&] { return stackIndex(window.winId()) > stackIndex(other); }, 5000));

  hub.setRootObject(root);
  xcb_destroy_window(c, other);
  xcb_disconnect(c);
}

// Outside a class, where a known interaction is refused with a box in the middle of
// the screen: a word of an unknown or missing type maps no window at all.
TEST_F(CaptureXTest, AnUnknownOrMissingInteractionTypeMapsNoWindow) {
  ClassStatus::instance().setTeachState(0);
  place(false);
  auto viewable = [] {
    std::set<std::uint64_t> ids;
    for (const auto& w : testsupport::screenWindows())
      if (w.viewable) ids.insert(w.id);
    return ids;
  };
  auto say = [](const char* data) {
    MsgCallback callback;
    callback.onRead(KBUS::kbus_requestMsg(100, kSharedTopic, MqClientManager::businessMsg("toolbar", data), 0, 0,
                                          "0201"));
  };
  const std::set<std::uint64_t> before = viewable();
  say(R"({"directives":"SendInteractMsg"})");
  say(R"({"directives":"SendInteractMsg","args":{"type":"bogus"}})");
  QElapsedTimer second;
  second.start();
  while (second.elapsed() < 1000) app->processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(viewable(), before) << "a window was mapped";

  // The same look sees the box a known interaction brings up outside a class.
  say(R"({"directives":"SendInteractMsg","args":{"type":"vote"}})");
  EXPECT_TRUE(waitUntil([&] { return viewable().size() > before.size(); }, 5000)) << "no box for a known one";
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->isVisible() && before.count(w->winId()) == 0) w->hide();
}
