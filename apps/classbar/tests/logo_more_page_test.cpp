// The logo and more dialogs of the real page offscreen, with the stores set by their
// setters: what they show, how wide they are, and what their presses send.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <json/json.h>

#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/tests/page_support.h"
#include "platform/process/process.h"
#include "platform/registry.h"

using namespace tbtest;

namespace {

QQuickWindow* open(QQuickWindow* root, const char* button, const char* name) {
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  QMetaObject::invokeMethod(root, "setToolbarVisible", Q_ARG(QVariant, 1));
  settle();
  click(item(root, button));
  waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); });
  QQuickWindow* dlg = openDialog(root);
  return dlg && dlg->objectName() == name ? dlg : nullptr;
}

QQuickWindow* openLogo(QQuickWindow* root) { return open(root, "btnLogo", "dlgLogo"); }
QQuickWindow* openMore(QQuickWindow* root) { return open(root, "btnMore", "dlgMore"); }

bool shown(QQuickWindow* dlg, const char* name) {
  QQuickItem* i = item(dlg, name);
  return i && i->isVisible();
}

QString caption(QQuickWindow* dlg, const char* name) {
  QQuickItem* i = item(dlg, name);
  return i ? i->property("caption").toString() : QString("<no %1>").arg(name);
}

int scaled(QQuickWindow* root, double base) {
  return static_cast<int>(base * root->property("displayScale").toDouble());
}

// Messages sent to a filter (the bridge's log line), counted from here.
int sentTo(const std::string& wid, const std::string& cid = "") {
  return LogLines::count("QmlController::sendEvent()----wid=" + wid + ", cid=" + cid);
}

void setClientMode(int mode) {
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/a/b");
  QFile f(dir.path() + "/package.json");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QString("{\"clientMode\":%1}").arg(mode).toUtf8());
  f.close();
  ConfigManager::instance().handleConfig((dir.path() + "/a/b").toStdString());
  ASSERT_EQ(ConfigManager::instance().clientMode(), mode);
}

class LogoPageTest : public ::testing::Test {
 protected:
  // The page as a fresh process shows it; a login writes the teacher's settings
  // under the private data root of its stores.
  void SetUp() override {
    page.emplace();
    root = page->root;
    ASSERT_TRUE(root);
    LogLines::clear();
  }
  void TearDown() override {
    QMetaObject::invokeMethod(root, "destroyChildDlg");
    settle();
    EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
  }
  std::optional<FreshPage> page;
  QQuickWindow* root = nullptr;
};

}  // namespace

TEST_F(LogoPageTest, ClassButtonFollowsTheClassStateAndCountsDotsWhileConnecting) {
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(caption(dlg, "btnClass"), "开始上课");
  EXPECT_EQ(item(dlg, "btnClass")->property("image").toString(), "class.svg");

  ClassStatus::instance().setTeachState(1);
  QMetaObject::invokeMethod(root, "updateClassState", Q_ARG(QVariant, true));
  EXPECT_EQ(caption(dlg, "btnClass"), "下课");
  EXPECT_EQ(item(dlg, "btnClass")->property("image").toString(), "classover.svg");

  ClassStatus::instance().setTeachState(2);
  QMetaObject::invokeMethod(root, "updateClassState", Q_ARG(QVariant, false));
  EXPECT_EQ(caption(dlg, "btnClass"), "连接中");
  auto* timer = dlg->property("connectingTimer").value<QObject*>();
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->property("interval").toInt(), 500);
  EXPECT_TRUE(timer->property("running").toBool());
  // The timer's ticks at 0.5, 1, 1.5 and 2 s.
  const char* expected[] = {"连接中.", "连接中..", "连接中...", "连接中."};
  for (const char* text : expected) {
    QMetaObject::invokeMethod(timer, "triggered");
    EXPECT_EQ(caption(dlg, "btnClass"), QString::fromUtf8(text));
  }
  ClassStatus::instance().setTeachState(0);
  QMetaObject::invokeMethod(timer, "triggered");
  EXPECT_FALSE(timer->property("running").toBool());

  ServiceStatus failing;
  failing.pollboxRequired = true;
  ClassStatus::instance().setServiceStatus(failing);
  QMetaObject::invokeMethod(root, "updateClassState", Q_ARG(QVariant, false));
  EXPECT_EQ(caption(dlg, "btnClass"), "开始上课");
  EXPECT_EQ(item(dlg, "btnClass")->property("image").toString(), "classfaile.svg");

  // A press sends the command and closes the dialog.
  click(item(dlg, "btnClass"));
  settle();
  EXPECT_EQ(sentTo("dlgLogo", "btnClass"), 1);
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
}

// The core service's status report reaches an open menu with the state it reports.
TEST_F(LogoPageTest, ReportedClassStateReachesTheOpenMenu) {
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  ServiceStatus s;
  s.teachStatus = 1;
  ClassStatus::instance().setServiceStatus(s);
  QCoreApplication::postEvent(&WndController::instance(), new BaseEvent(SERVICE_STATUS_CHANGED));
  settle();
  EXPECT_EQ(caption(dlg, "btnClass"), "下课");
  EXPECT_TRUE(root->property("inClass").toBool());
}

TEST_F(LogoPageTest, FreezeButtonOnlyWhileTeachingOnAPad) {
  struct Row {
    int teach, device;
    bool frozen;
    bool shows;
    double width;
    const char* caption;
  };
  const Row rows[] = {{1, 0, false, true, 560, "屏幕冻结"},
                      {1, 0, true, true, 560, "取消冻结"},
                      {1, 1, false, false, 480, nullptr},
                      {0, 0, false, false, 480, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.teach) + " " + std::to_string(r.device));
    ServiceStatus s;
    s.deviceType = r.device;
    s.justSinkIsPaused = r.frozen;
    ClassStatus::instance().setServiceStatus(s);
    ClassStatus::instance().setTeachState(r.teach);
    ClassStatus::instance().setFreezeState(r.frozen ? 0 : 1);
    QQuickWindow* dlg = openLogo(root);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(shown(dlg, "btnFreeze"), r.shows);
    EXPECT_EQ(dlg->width(), scaled(root, r.width));
    if (r.caption) {
      EXPECT_EQ(caption(dlg, "btnFreeze"), QString::fromUtf8(r.caption));
    }
    // Above the strip and inside the screen.
    EXPECT_LE(dlg->y() + dlg->height(), root->y());
    EXPECT_GE(dlg->x(), 0);
    EXPECT_LE(dlg->x() + dlg->width(), 1920);
  }
}

TEST_F(LogoPageTest, NavigationEntriesByModeAndTheSelectionSurvivesReopening) {
  setClientMode(2);
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(shown(dlg, "btnHomework"));
  EXPECT_FALSE(shown(dlg, "btnData"));
  EXPECT_FALSE(shown(dlg, "btnPan"));
  EXPECT_TRUE(shown(dlg, "btnLessonPrepare"));
  setClientMode(0);
  dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(shown(dlg, "btnHomework"));
  EXPECT_TRUE(shown(dlg, "btnData"));

  QMetaObject::invokeMethod(root, "updateLogoAppNav", Q_ARG(QVariant, "homework"));
  dlg = openLogo(root);
  EXPECT_TRUE(item(dlg, "btnHomework")->property("selected").toBool());
  click(item(dlg, "btnLessonPrepare"));
  settle();
  EXPECT_EQ(sentTo("dlgLogo", "btnLessonPrepare"), 1);
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
  dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(item(dlg, "btnLessonPrepare")->property("selected").toBool());
  EXPECT_FALSE(item(dlg, "btnHome")->property("selected").toBool());
  EXPECT_FALSE(item(dlg, "btnHomework")->property("selected").toBool());
  QMetaObject::invokeMethod(root, "updateLogoAppNav", Q_ARG(QVariant, "mainpage"));
}

TEST_F(LogoPageTest, TwoNewestPresentationsGetButtonsThatSendTheirIds) {
  auto* desktop = dynamic_cast<platform::SimulatedDesktop*>(WndController::instance().desktopWindows());
  ASSERT_TRUE(desktop);
  std::string list;
  for (const char* id : {"A", "B", "C"}) {
    const auto w = desktop->add("PPTFrameClass", id);
    list += std::string(list.empty() ? "" : ",") + "{\"id\":\"" + id + "\",\"name\":\"deck " + id +
            "\",\"presentHwnd\":" + std::to_string(w) + ",\"playHwnd\":0}";
  }
  WndController::instance().updatePptInfo("{\"arg\":[" + list + "]}");
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(caption(dlg, "ppt0"), "deck C");
  EXPECT_EQ(caption(dlg, "ppt1"), "deck B");
  EXPECT_EQ(dlg->width(), scaled(root, 480));  // five entries fit
  // Both interactions running: seven entries widen it; the extended one as a draft box.
  InteractManager::instance().setInteractionStatus({0, 1, -1});
  InteractManager::instance().setInteractionStatus({1, 1, 2});
  dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->width(), scaled(root, 7 * 72 + 6 * 8 + 2 * 18));
  EXPECT_EQ(caption(dlg, "btnInteract_ex"), "草稿箱");
  // Placed with its final width: centred on the logo button.
  QQuickItem* logo = item(root, "btnLogo");
  const double logoCentre = root->x() + logo->mapToScene(QPointF(logo->width() / 2, 0)).x();
  EXPECT_NEAR(dlg->x() + dlg->width() / 2.0, logoCentre, 1.0);
  InteractManager::instance().setInteractionStatus({0, 0, -1});
  InteractManager::instance().setInteractionStatus({1, 0, -1});
  click(item(dlg, "ppt1"));
  settle();
  EXPECT_EQ(LogLines::count("QmlController::sendEvent()----wid=dlgLogo, cid=PPT, data=B"), 1);
  WndController::instance().updatePptInfo("{\"arg\":[]}");
  dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(shown(dlg, "ppt0"));
  EXPECT_EQ(dlg->width(), scaled(root, 480));
}

TEST_F(LogoPageTest, ClassListSelectsTheCurrentClassAndAChoiceKeepsTheDialog) {
  Json::Value v;
  Json::Reader().parse(R"({"arg":{"current_classid":"2","current_subjectcode":"01","classlist":[
      {"classid":"1","subjectcode":"01","classname":"一班"},
      {"classid":"2","subjectcode":"01","classname":"二班"},
      {"classid":"3","subjectcode":"02","classname":"三班"}]}})", v);
  UserManager::instance().parseClassList(v);
  settle();
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  QQuickItem* box = item(dlg, "classList");
  ASSERT_TRUE(box && box->isVisible());
  EXPECT_EQ(box->property("currentKey").toString(), "201");
  click(box);
  settle();
  ASSERT_TRUE(shown(dlg, "classPopup"));
  QQuickItem* popup = item(dlg, "classPopup");
  EXPECT_LE(popup->mapToScene(QPointF(0, popup->height())).y(), dlg->height());  // inside the window
  QQuickItem* third = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (third = item(dlg, "classEntry2")) != nullptr; }));
  click(third);
  settle();
  EXPECT_EQ(LogLines::count("QmlController::sendEvent()----wid=dlgLogo, cid=classInfo, data=302"), 1);
  EXPECT_EQ(UserManager::instance().currentClassId(), "302");
  EXPECT_EQ(box->property("currentKey").toString(), "302");
  EXPECT_FALSE(shown(dlg, "classPopup"));
  EXPECT_EQ(openDialog(root), dlg);
  EXPECT_TRUE(dlg->isVisible());
  // Any other press closes it.
  click(item(dlg, "btnEBook"));
  settle();
  EXPECT_EQ(sentTo("dlgLogo", "btnEBook"), 1);
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
}

TEST_F(LogoPageTest, AvatarFromItsFileOrTheDefault) {
  Json::Value user;
  Json::Reader().parse(R"({"arg":{"userInfo":{"uid":"avatar-test","nick_name":"李老师"}}})", user);
  UserManager::instance().parseUserInfo(user);
  settle();
  const QString file = UserManager::instance().loginUserInfo().avatarFileName;
  QFile::remove(file);
  QQuickWindow* dlg = openLogo(root);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(item(dlg, "avatar")->property("source").toString().endsWith("/defaultAvatar.png"));
  EXPECT_EQ(item(dlg, "userName")->property("text").toString(), "李老师");

  QDir().mkpath(QFileInfo(file).path());
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(file, "PNG"));
  QMetaObject::invokeMethod(root, "updateLoginUserAvatar");
  EXPECT_EQ(item(dlg, "avatar")->property("source").toUrl(), QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  QFile::remove(file);
}

TEST_F(LogoPageTest, MoreShowsItsButtonsByScene) {
  struct Row {
    const char* scene;
    bool undo, redo, focus, board;
  };
  const Row rows[] = {{"eboard", false, true, true, false},
                      {"ebook", false, false, false, true},
                      {"", true, true, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, r.scene));
    QQuickWindow* dlg = openMore(root);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(shown(dlg, "btnUndo"), r.undo);
    EXPECT_EQ(shown(dlg, "btnRedo"), r.redo);
    EXPECT_EQ(shown(dlg, "btnFocus"), r.focus);
    EXPECT_EQ(shown(dlg, "btnSlideBoard"), r.board);
    for (const char* always : {"btnPhoto", "btnRecord", "btnTimer"}) EXPECT_TRUE(shown(dlg, always)) << always;
    EXPECT_EQ(dlg->height(), scaled(root, 200));
    EXPECT_EQ(dlg->width(), std::string(r.scene) == "ebook" ? dlg->height() : scaled(root, 300));
    // Every shown button lies inside the dialog.
    for (const char* name : {"btnUndo", "btnRedo", "btnFocus", "btnPhoto", "btnRecord", "btnTimer", "btnSlideBoard"}) {
      if (!shown(dlg, name)) continue;
      QQuickItem* b = item(dlg, name);
      const QPointF corner = b->mapToScene(QPointF(b->width(), b->height()));
      EXPECT_LE(corner.x(), dlg->width()) << name;
      EXPECT_LE(corner.y(), dlg->height()) << name;
    }
  }
  QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, ""));
}

TEST_F(LogoPageTest, MoreAsksALoggedOutTeacherToLogInAndFoldsForTheWritingBoard) {
  UserManager::instance().setLoginState(false);
  ASSERT_FALSE(QmlController::instance().isLogin());
  auto* toast = root->property("toast").value<QQuickItem*>();
  ASSERT_TRUE(toast);
  for (const char* name : {"btnSlideBoard", "btnRecord"}) {
    SCOPED_TRACE(name);
    toast->setVisible(false);
    QQuickWindow* dlg = openMore(root);
    ASSERT_TRUE(dlg);
    const size_t mark = queued().size();
    click(item(dlg, name));
    settle();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->property("text").toString(), "您还未登录,请登录！");
    EXPECT_EQ(toast->width(), scaled(root, 375));
    auto all = queued();
    ASSERT_EQ(all.size(), mark + 1);
    EXPECT_EQ(all.back().type, "ActiveLogin");
    EXPECT_EQ(sentTo("dlgMore"), 0);
    EXPECT_TRUE(root->isVisible());  // not folded
    EXPECT_EQ(openDialog(root), dlg);
  }

  Json::Value user;
  Json::Reader().parse(R"({"arg":{"userInfo":{"uid":"u7","nick_name":"王老师"}}})", user);
  UserManager::instance().parseUserInfo(user);
  settle();
  ASSERT_TRUE(QmlController::instance().isLogin());
  QQuickWindow* dlg = openMore(root);
  ASSERT_TRUE(dlg);
  click(item(dlg, "btnSlideBoard"));
  settle();
  EXPECT_EQ(sentTo("dlgMore", "btnSlideBoard"), 1);
  EXPECT_FALSE(root->isVisible());  // folded behind its tab
  EXPECT_TRUE(root->findChild<QQuickWindow*>("topWindow")->isVisible());
  EXPECT_FALSE(openDialog(root));
}

// The page hides the strip for the focus tool; none runs or starts here, so it comes back.
TEST_F(LogoPageTest, MoreFocusHidesTheStripUntilTheToolFailsToStart) {
  platform::FakeProcessTable noPrograms;
  platform::set_process_table(&noPrograms);
  platform::RecordingLauncher refusing(false);
  platform::set_process_launcher(&refusing);
  QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, "eboard"));
  QQuickWindow* dlg = openMore(root);
  ASSERT_TRUE(dlg);
  EventRecorder seen(&WndController::instance());
  click(item(dlg, "btnFocus"));
  settle();
  EXPECT_EQ(LogLines::count("QML_LOG:点击聚焦，工具栏即将隐藏！"), 1);
  EXPECT_EQ(sentTo("dlgMore", "btnFocus"), 1);
  EXPECT_EQ(seen.count(SET_TOOLBAR_VISIBLE), 1);
  EXPECT_TRUE(waitUntil([&] { return root->isVisible(); }));
  EXPECT_FALSE(openDialog(root));
  QMetaObject::invokeMethod(root, "updateSceneType", Q_ARG(QVariant, ""));
  platform::set_process_launcher(nullptr);
  platform::set_process_table(nullptr);
}

TEST_F(LogoPageTest, MoreUndoStaysOpenOtherPressesClose) {
  QQuickWindow* dlg = openMore(root);
  ASSERT_TRUE(dlg);
  click(item(dlg, "btnUndo"));
  settle();
  EXPECT_EQ(sentTo("dlgMore", "btnUndo"), 1);
  EXPECT_EQ(openDialog(root), dlg);
  click(item(dlg, "btnTimer"));
  settle();
  EXPECT_EQ(sentTo("dlgMore", "btnTimer"), 1);
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
}
