// The real toolbar page offscreen: loading through the hub, its root functions, the
// strip's buttons and the pen and eraser dialogs down to the messages the toolbar
// queues for the bus.
#include <QMetaObject>
#include <QtMath>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/tests/page_support.h"

using namespace tbtest;

namespace {

std::vector<Sent> sentSince(size_t from) {
  auto all = queued();
  return std::vector<Sent>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

bool hasUsage(const std::vector<Sent>& sent, const std::string& eventId) {
  for (const Sent& s : sent)
    if (s.topic == kUsageTopic && s.data.find("\"" + eventId + "\"") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(PageTest, LoadsThroughTheHubWithItsRootFunctions) {
  FreshPage page;
  QQuickWindow* root = page.root;
  ASSERT_TRUE(root);
  EXPECT_EQ(root->objectName(), "sceneToolbar");
  auto* tab = root->findChild<QQuickWindow*>("topWindow");
  ASSERT_TRUE(tab);
  EXPECT_FALSE(root->close());
  EXPECT_TRUE(tab->isVisible());
  EXPECT_FALSE(tab->close());
  EXPECT_TRUE(root->isVisible());
  // Display set-up at 96 dpi on 1920 px: height 64 plus the shadow, bottom centre.
  EXPECT_EQ(root->height(), 72);
  EXPECT_EQ(root->y(), 1040 - 72);
  EXPECT_NEAR(root->x() + root->width() / 2.0, 960, 1);

  struct Fn {
    const char* name;
    QVariantList args;
  };
  const std::vector<Fn> fns = {
      {"initDisplayScale", {1.0}}, {"initDisplayHeight", {64}}, {"initDpiScale", {1.0}},
      {"updateSceneType", {"eboard"}}, {"updatePenState", {4, 1, "ff1c1c", 1}},
      {"switchTools", {"pen"}}, {"setToolbarVisible", {1}}, {"omraSetToolbarVisible", {1}},
      {"yarvDpiScale", {0}}, {"setToolbarState", {1, ""}}, {"setToolbarFoldState", {true}},
      {"updateLogoAppNav", {"mainpage"}}, {"updateLoginInfo", {"u1", "张老师", "", "语文"}},
      {"updateLoginUserAvatar", {}}, {"updateClassState", {true}}, {"showGuideDlg", {}},
      {"destroyChildDlg", {}}, {"closeGuideDlg", {}}, {"showConfirm", {"lock", "确定吗"}},
      {"rePosWindow", {false}}, {"closeDlg", {"dlgPen"}}, {"updateSceneType", {""}}};
  for (const Fn& f : fns) {
    QGenericArgument a[4];
    for (int i = 0; i < f.args.size(); ++i) a[i] = Q_ARG(QVariant, f.args[i]);
    EXPECT_TRUE(QMetaObject::invokeMethod(root, f.name, a[0], a[1], a[2], a[3])) << f.name;
  }
  settle();
  EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
  EXPECT_FALSE(QMetaObject::invokeMethod(root, "updatePptInfo"));
  qmlWarnings().clear();  // Qt's own line about the missing function
}

TEST(PageTest, CoursewareSitsAtItsFixedPlaceAndFullScreenAtTheScreenBottom) {
  FreshPage page;
  QQuickWindow* root = page.root;
  QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, "courseware"));
  EXPECT_EQ(root->x(), 322);
  QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, ""));
  QMetaObject::invokeMethod(root, "rePosWindow", Q_ARG(QVariant, true));
  EXPECT_EQ(root->y() + root->height(), root->screen()->geometry().height());
  QMetaObject::invokeMethod(root, "rePosWindow", Q_ARG(QVariant, false));
  EXPECT_EQ(root->y(), 1040 - 72);
  EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
}

TEST(PageTest, PenTapSelectsThenOpensTheDialogWhoseColourIsPublished) {
  FreshPage page;
  QQuickWindow* root = page.root;
  ASSERT_EQ(WndController::instance().ctrlWndId(), 32);
  QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "select"));
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  size_t mark = queued().size();
  click(item(root, "btnPen"));
  settle();
  auto sent = sentSince(mark);
  EXPECT_TRUE(hasUsage(sent, "0000000B"));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().topic, kToolbarStateTopic);
  EXPECT_EQ(DrawManager::instance().currentDrawMode(), 1);
  EXPECT_FALSE(openDialog(root));

  click(item(root, "btnPen"));
  ASSERT_TRUE(waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); }));
  QQuickWindow* pen = openDialog(root);
  EXPECT_EQ(pen->objectName(), "dlgPen");
  EXPECT_EQ(pen->width(), 280);
  // Above the strip, centred on the pen button.
  EXPECT_LT(pen->y() + pen->height(), root->y());

  mark = queued().size();
  click(item(pen, "ff8b00"));
  settle();
  sent = sentSince(mark);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_TRUE(hasUsage(sent, "0000009A"));
  EXPECT_NE(sent[0].data.find("#ff8b00"), std::string::npos);
  EXPECT_EQ(sent.back().topic, kToolbarStateTopic);
  EXPECT_EQ(sent.back().type, "toolbar");
  EXPECT_EQ(sent.back().data, kOrangePenState);
  EXPECT_EQ(DrawManager::instance().penColor(), 0xff8b00u);

  mark = queued().size();
  click(item(pen, "t2"));
  settle();
  sent = sentSince(mark);
  EXPECT_TRUE(hasUsage(sent, "00000024"));
  EXPECT_NE(sent.back().data.find("\"thicknessIndex\":2,\"thickness\":5.000000"), std::string::npos);
  // The page marks what the native side handed back.
  EXPECT_EQ(pen->property("colorName").toString(), "ff8b00");
  EXPECT_EQ(pen->property("thickness").toString(), "t2");
  EXPECT_TRUE(pen->isVisible());
  EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
}

// The chosen colour's tick must show on its swatch, whatever the colour: within the
// tick's square, enough pixels stand clearly apart from the swatch's own colour.
TEST(PageTest, PenDialogTickShowsOnEveryColour) {
  FreshPage page;
  QQuickWindow* root = page.root;
  QMetaObject::invokeMethod(root, "switchTools", Q_ARG(QVariant, "pen"));
  settle();
  click(item(root, "btnPen"));
  ASSERT_TRUE(waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); }));
  QQuickWindow* pen = openDialog(root);
  QStringList palette = pen->property("palette").toStringList();
  ASSERT_EQ(palette.size(), 12);
  // Each tap changes the colour, so each is drawn anew: the chosen one comes last.
  const int chosen = palette.indexOf(pen->property("colorName").toString());
  ASSERT_GE(chosen, 0);
  std::rotate(palette.begin(), palette.begin() + chosen + 1, palette.end());
  for (const QString& name : palette) {
    QQuickItem* swatch = item(pen, name.toLatin1().constData());
    ASSERT_TRUE(swatch) << name.toStdString();
    QSignalSpy drawn(pen, &QQuickWindow::frameSwapped);
    click(swatch);
    ASSERT_TRUE(waitUntil([&] { return drawn.count() > 0; })) << name.toStdString();
    ASSERT_EQ(pen->property("colorName").toString(), name);
    QQuickItem* tick = findItem(swatch, "tick");
    ASSERT_TRUE(tick && tick->isVisible()) << name.toStdString();
    // What the screen has of the dialog (the offscreen window's own grab is empty).
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(pen->winId()).toImage();
    const QRectF area = tick->mapRectToScene(QRectF(0, 0, tick->width(), tick->height()));
    const QColor under("#" + name);
    int apart = 0, pixels = 0;
    for (int y = qCeil(area.top()); y < qFloor(area.bottom()); ++y)
      for (int x = qCeil(area.left()); x < qFloor(area.right()); ++x) {
        const QColor c = shot.pixelColor(x, y);
        ++pixels;
        apart += std::max({std::abs(c.red() - under.red()), std::abs(c.green() - under.green()),
                           std::abs(c.blue() - under.blue())}) >= 96;
      }
    ASSERT_GT(pixels, 100) << name.toStdString();
    EXPECT_GE(apart, pixels / 20) << "the tick hardly shows on #" << name.toStdString() << ": " << apart << " of "
                                  << pixels << " pixels";
  }
  EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
}

TEST(PageTest, ScaleQueryAnswersScaleThenHeight) {
  FreshPage page;
  QQuickWindow* root = page.root;
  const size_t mark = queued().size();
  QMetaObject::invokeMethod(root, "yarvDpiScale", Q_ARG(QVariant, 1));
  settle();
  auto sent = sentSince(mark);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, "omraScale");
  EXPECT_EQ(sent[0].data, "{\"directives\":\"c_scale\",\"arg\":{\"mode\":1}}");
  EXPECT_EQ(sent[1].type, "omraHeight");
  EXPECT_EQ(sent[1].data, "{\"directives\":\"c_height\",\"arg\":{\"mode\":64}}");
}

// A root file that does not load ends the event loop with -1 and the error line.
TEST(PageTest, BrokenRootFileExitsWithMinusOne) {
  if (qEnvironmentVariableIsSet("BROKEN_ROOT_CHILD")) {
    QApplication& app = pageApp();
    LogSink::instance().setNarrowWriter([](int, std::string text) { fprintf(stderr, "%s", text.c_str()); });
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QmlController::instance().initQmlAppEngine(&app, QUrl("qrc:/ui/qml/Missing.qml"));
    QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
    _exit(app.exec() & 0xff);
  }
  pageApp();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("BROKEN_ROOT_CHILD", "1");
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=PageTest.BrokenRootFileExitsWithMinusOne"});
  ASSERT_TRUE(child.waitForFinished(15000));
  EXPECT_EQ(child.exitCode(), 255);
  EXPECT_NE(child.readAllStandardError().toStdString().find(
                "QmlController::initQmlAppEngine()----qml文件加载失败，程序退出！"),
            std::string::npos);
}
