// The hub: display set-up, control-window changes, full-screen scenes,
// presentations, the desktop switch, the focus tool and the recording service.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <json/json.h>

#include <functional>

#include "apps/classbar/src/toolbar/app/classbar_main.h"
#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/draw/draw_window.h"
#include "apps/classbar/src/toolbar/qml/data_model.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/tests/hub_support.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/x11/global_shortcut.h"

namespace {

using tbtest::queued;
using tbtest::RootCall;
using tbtest::queuedData;

class HubTest : public ::testing::Test, public tbtest::HubFixture {
 protected:
  WndController& hub = WndController::instance();

  void changeTo(int id, int hwnd = 0, const std::string& title = "", const std::string& cls = "") {
    QCoreApplication::postEvent(&hub, new CtrlWndChangedEvent(id, hwnd, title, cls));
    QCoreApplication::sendPostedEvents();
  }
  void post(QEvent* e) {
    QCoreApplication::postEvent(&hub, e);
    QCoreApplication::sendPostedEvents();
  }
};

TEST_F(HubTest, DisplaySetUpFollowsTheScreen) {
  struct Case {
    int dpi, width;
    double dpiScale, displayScale;
    int height, fullHeight;
  };
  const Case cases[] = {{144, 2880, 1.5, 1.5, 96, 120},
                        {120, 1920, 1.25, 1.25, 80, 100},
                        {96, 1366, 1.0, 0.875, 56, 70},
                        {96, 1024, 1.0, 0.75, 48, 60}};
  for (const Case& c : cases) {
    display.setDpi(c.dpi);
    display.setGeometry(QRect(0, 0, c.width, 1080));
    root.calls.clear();
    hub.setupDisplay();
    EXPECT_FLOAT_EQ(hub.dpiScale(), c.dpiScale);
    EXPECT_FLOAT_EQ(hub.displayScale(), c.displayScale);
    ASSERT_EQ(root.names(), (std::vector<QString>{"initDisplayScale", "initDisplayHeight", "initDpiScale"}));
    EXPECT_EQ(root.calls[1].args[0].toInt(), c.height);
    EXPECT_FLOAT_EQ(root.calls[0].args[0].toFloat(), c.displayScale);
    EXPECT_EQ(queuedData("toolbar-display-status").back(),
              "{\"directives\":\"onToolbarDisplayChanged\",\"arg\":{\"height\":" +
                  std::to_string(c.height) + ",\"fullHeight\":" + std::to_string(c.fullHeight) + "}}");
  }
  // Eraser sizes were scaled by each set-up: 38 x 46 by 1.5, then 1.25 (truncated).
  EXPECT_EQ(DrawManager::instance().eraserWidth(), 71.0f);
  EXPECT_EQ(DrawManager::instance().eraserHeight(), 86.0f);
}

TEST_F(HubTest, ControlWindowChanges) {
  changeTo(0, 500);  // the whiteboard, first time: pen
  EXPECT_EQ(root.callsOf("switchTools").back()[0], "pen");
  EXPECT_EQ(root.callsOf("setToolbarFoldState").back()[0], true);
  EXPECT_EQ(root.callsOf("updateSceneType").back()[0], "eboard");
  EXPECT_TRUE(hub.isScene());
  EXPECT_EQ(DrawManager::instance().currentDrawMode(), 1);
  auto shared = queuedData(kSharedTopic);
  ASSERT_GE(shared.size(), 2u);
  EXPECT_EQ(shared[shared.size() - 2], "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}");
  EXPECT_EQ(shared.back(), "{\"directives\":\"ctrlWndChanged\",\"arg\":{\"id\":\"0\"}}");
  EXPECT_EQ(queued()[queued().size() - 3].topic, kToolbarStateTopic);  // the board follows the pen

  changeTo(32);
  EXPECT_EQ(root.callsOf("switchTools").back()[0], "select");
  DrawManager::instance().setDrawMode(2);  // eraser on everything else
  changeTo(0, 500);  // the whiteboard again: its own slot, still pen
  EXPECT_EQ(root.callsOf("switchTools").back()[0], "pen");
  DrawManager::instance().setDrawMode(0);
  changeTo(32);
  changeTo(0, 500);
  EXPECT_EQ(root.callsOf("switchTools").back()[0], "select");

  for (int id : {3, 16, 30, 31, 17}) {
    root.calls.clear();
    changeTo(id);
    EXPECT_EQ(root.callsOf("setToolbarState").size(), id == 17 ? 0u : 1u) << id;
  }
  hub.setFullScreenState("chemicallaboratory", 1);
  root.calls.clear();
  changeTo(17);
  ASSERT_EQ(root.callsOf("setToolbarState").size(), 1u);
  EXPECT_EQ(root.callsOf("setToolbarState")[0], (QVariantList{false, QString()}));

  root.calls.clear();
  changeTo(13);
  EXPECT_EQ(root.callsOf("setToolbarVisible").back()[0], false);
  EXPECT_EQ(root.callsOf("destroyChildDlg").size(), 1u);
}

// A window that comes in front of the whiteboard is a scene (the tools work over
// it) however short the board's own turn in front was: also when no full-screen
// check ran in it, as on a busy machine.
TEST_F(HubTest, AWindowInFrontOfTheWhiteboardIsASceneHoweverShortTheBoardsTurn) {
  const auto board = desktop.add("FolioBoard", "SolvantaVexa-白板");
  changeTo(0, static_cast<int>(board));
  const auto activity = desktop.add("ActivityCard", "SolvantaVexa-课堂活动");
  changeTo(14, static_cast<int>(activity));
  EXPECT_TRUE(hub.isScene());
  EXPECT_EQ(root.callsOf("updateSceneType").back()[0], "eboard");
  auto* e = new BaseEvent(SWITCH_TOOLS);
  e->setValue(QString("pen"));
  e->setValue2(3);
  post(e);
  EXPECT_EQ(root.callsOf("switchTools").back()[0], "pen");
  EXPECT_EQ(DrawManager::instance().currentDrawMode(), 1);
  DrawManager::instance().setDrawMode(0);
}

// The root window kept by setRootOwner goes on top while no scene is up; during a
// scene, or before any root window was kept, nothing changes.
TEST_F(HubTest, RootWindowIsRaisedOnlyWithoutAScene) {
  QWindow window;
  const auto onTop = [&] { return window.flags().testFlag(Qt::WindowStaysOnTopHint); };
  hub.setRootObject(&window);
  hub.raiseRootWindow();
  EXPECT_FALSE(onTop());
  hub.setRootOwner(true);
  changeTo(0);  // the whiteboard in front: a scene
  ASSERT_TRUE(hub.isScene());
  hub.raiseRootWindow();
  EXPECT_FALSE(onTop());
  changeTo(32);
  ASSERT_FALSE(hub.isScene());
  hub.raiseRootWindow();
  EXPECT_TRUE(onTop());
  hub.setRootObject(&root);
}

TEST_F(HubTest, FullScreenReports) {
  hub.setFullScreenState("chemicallaboratory", 0);
  EXPECT_EQ(root.callsOf("setToolbarFoldState").back()[0], false);
  root.calls.clear();
  hub.setFullScreenState("netpad", 7);
  EXPECT_TRUE(root.calls.empty());

  desktop.addDock();
  const auto netpad = desktop.add("Netpad", "SolvantaVexa-网络画板");
  hub.setFullScreenState("netpad", 1);
  changeTo(5, static_cast<int>(netpad));
  hub.checkFullScreenState();
  EXPECT_FALSE(desktop.docksShown());
  EXPECT_EQ(root.callsOf("rePosWindow").back()[0], true);
  hub.setFullScreenState("netpad", 0);
  hub.checkFullScreenState();
  EXPECT_TRUE(desktop.docksShown());
  EXPECT_EQ(root.callsOf("rePosWindow").back()[0], false);
}

TEST_F(HubTest, PresentationIcon) {
  hub.onPptIconClick("");
  auto data = queued();
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].type, "ActiveLessonPrepare");
  EXPECT_EQ(data[1].data, "{\"cmdLine\":\"showCard\"}");
  EXPECT_EQ(data[2].data, "{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"\"}}");

  const auto show = desktop.add("screenClass", "show", true, true);
  const auto edit = desktop.add("PPTFrameClass", "edit");
  hub.updatePptInfo("{\"arg\":[{\"id\":\"A\\\"x\",\"name\":\"a\",\"presentHwnd\":" +
                    std::to_string(edit) + ",\"playHwnd\":0},{\"id\":\"B\",\"name\":\"b\","
                    "\"presentHwnd\":9,\"playHwnd\":" + std::to_string(show) + "}]}");
  EXPECT_EQ(hub.slideShowWindow(), static_cast<qint64>(show));
  hub.onPptIconClick("");
  EXPECT_EQ(desktop.activeWindow(), show);
  EXPECT_FALSE(desktop.window(show).minimised);
  EXPECT_EQ(queued().back().data, "{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"B\"}}");
  hub.onPptIconClick("A\"x");  // ids with quotes stay one JSON text
  EXPECT_EQ(desktop.activeWindow(), edit);
  EXPECT_EQ(queued().back().data, "{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"A\\\"x\"}}");

  desktop.remove(show);
  hub.checkPptList();  // B's windows are gone, A's edit window stays
  ASSERT_EQ(hub.pptList().size(), 1u);
  EXPECT_EQ(hub.pptList()[0].name, "a");
  EXPECT_EQ(root.callsOf("updatePptInfo").size(), 1u);
  hub.updatePptInfo("not json");
  EXPECT_TRUE(hub.pptList().empty());
  EXPECT_EQ(hub.slideShowWindow(), 0);
}

TEST_F(HubTest, DesktopSwitch) {
  desktop.add("Other", "a program");
  hub.gotoDesktop(false);
  EXPECT_EQ(desktop.minimiseOthersCalls(), 1);
  auto sent = queued();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].type, "GotoDesktop");
  EXPECT_EQ(sent[1].data, "{\"cmdLine\":\"hideAllWindow\"}");
  EXPECT_EQ(root.callsOf("setToolbarVisible").back()[0], 1);
  hub.gotoDesktop(true);
  EXPECT_EQ(queued().back().data, "{\"order\":\"hideSpotlightWnd\"}");
  EXPECT_EQ(queued().back().topic, "spotlight-bussiness0");

  // Super+D: once per press, whatever the repeats.
  platform::FakeGlobalShortcut shortcut;
  ASSERT_TRUE(startDesktopShortcut(shortcut));
  shortcut.press();
  shortcut.repeat();
  shortcut.repeat();
  shortcut.release();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(desktop.minimiseOthersCalls(), 3);
}

TEST_F(HubTest, FocusToolAndRecording) {
  QTemporaryDir data;
  setenv("FOLIO_REGISTRY_DIR", (data.path() + "/registry").toUtf8().constData(), 1);
  platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", true)
      ->set_string("ProgramData", data.path().toStdString());
  ConfigManager::instance().readDataRoot();
  ConfigManager::instance().loadUserSettings("u1");  // a first login: first use

  // The running programs as this test declares them, not as the machine has them.
  platform::FakeProcessTable nothingRuns;
  platform::set_process_table(&nothingRuns);
  {
    QFile f(QString::fromStdString(platform::program_dir() + "/spotlight"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(hub.openSpotlight(false));
  EXPECT_TRUE(hub.openSpotlight(true));
  QFile(QString::fromStdString(platform::program_dir() + "/spotlight")).remove();
  const auto started = launcher.requests();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].args, (std::vector<std::string>{"--login=0", "--eBook=0", "--firstUse=1",
                                                       "--interact=0", "--inClass=0"}));
  EXPECT_EQ(started[1].args[1], "--eBook=1");
  EXPECT_EQ(started[1].args[2], "--firstUse=0");
  EXPECT_EQ(queuedData(kUsageTopic).size(), 2u);
  EXPECT_FALSE(hub.openSpotlight(false));  // no focus tool program: none started

  // A running focus tool or recording service gets a message instead.
  platform::FakeProcessTable bothRun;
  bothRun.add("SPOTLIGHT", 101);
  bothRun.add("clemmor", 102);
  platform::set_process_table(&bothRun);
  EXPECT_TRUE(hub.openSpotlight(true));
  EXPECT_EQ(queued().back().data, "{\"order\":\"showSpotlightWnd\",\"isEbook\":1}");
  hub.openAiRecording();
  EXPECT_EQ(queued().back().topic, "pemb-vexa-actual");
  EXPECT_EQ(queued().back().data.rfind("{\"directives\":\"startRecord\",\"from\":\"toolbar\",\"timestamp\":\"", 0), 0u);
  platform::set_process_table(&nothingRuns);
  hub.openAiRecording();
  EXPECT_EQ(queued().back().type, "ActiveAIrecording");
  EXPECT_EQ(launcher.requests().size(), 2u);
  platform::set_process_table(nullptr);
}

// 聚焦 hides the strip (the page does); the focus window in front leaves it hidden,
// also when it shows after the strip came back for want of an answer; the focus tool
// asking for the strip (zoom view, end) shows it with the scene kept meanwhile.
TEST_F(HubTest, TheStripHiddenForTheFocusToolStaysUnderItsPictureOrComesBackWithoutAnAnswer) {
  changeTo(0, 500);
  // No focus window within the wait: the strip comes back.
  root.calls.clear();
  hub.awaitFocusWindow();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(tbtest::waitUntil([&] { return !root.callsOf("setToolbarVisible").empty(); }, 5000));
  EXPECT_GE(clock.elapsed(), WndController::kFocusAnswerMs - 50);
  EXPECT_EQ(root.callsOf("setToolbarVisible").back()[0], 1);
  // The late focus window comes in front: the strip goes again, the page hears of no
  // scene (which would show the strip over the picture).
  root.calls.clear();
  changeTo(WndController::kFocusWindowId, 700, "SolvantaVexa-聚焦", "SpotlightWnd");
  EXPECT_TRUE(root.callsOf("updateSceneType").empty());
  ASSERT_EQ(root.callsOf("setToolbarVisible").size(), 1u);
  EXPECT_EQ(root.callsOf("setToolbarVisible")[0][0], false);
  // The focus tool zooms and asks for the strip: the scene, then the strip.
  root.calls.clear();
  postValueEvent(&hub, SET_TOOLBAR_VISIBLE, 1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(root.names(), (std::vector<QString>{"updateSceneType", "setToolbarVisible"}));
  changeTo(0, 500);

  // A focus window that answers in time: the strip stays hidden, nothing comes back.
  const platform::WindowId focus = desktop.add("SpotlightWnd", "SolvantaVexa-聚焦");
  root.calls.clear();
  hub.awaitFocusWindow();
  tbtest::waitUntil([] { return false; }, WndController::kFocusAnswerMs + 300);
  EXPECT_TRUE(root.callsOf("setToolbarVisible").empty());
  desktop.remove(focus);
  // The focus window in front without 聚焦 (the e-book viewer's word): the strip is
  // left as it is.
  root.calls.clear();
  changeTo(WndController::kFocusWindowId, 700, "SolvantaVexa-聚焦", "SpotlightWnd");
  EXPECT_TRUE(root.callsOf("updateSceneType").empty());
  EXPECT_TRUE(root.callsOf("setToolbarVisible").empty());
  changeTo(0, 500);
}

// The focus tool gives the strip back as its window goes (it ends or hides), laid out
// for the window behind it; the watcher finds that window in front only at its next
// pass, a fifth of a second later or more on a busy machine. A dialog the teacher
// opened in between belongs to that window and stays; a change to a window of another
// scene closes it, and so does every change from the focus window while the strip was
// not given back.
TEST_F(HubTest, ADialogOpenedOnceTheFocusToolGaveTheStripBackStaysWhenTheWindowBehindComesInFront) {
  const int board = static_cast<int>(desktop.add("FolioBoard", "SolvantaVexa-白板"));
  struct Case {
    const char* what;
    bool stripGivenBack;
    int next, nextWindow;
    size_t closes;
  };
  const Case cases[] = {
      {"the whiteboard behind comes in front", true, 0, board, 0},
      {"the classroom home comes in front", true, 33, 900, 1},
      {"the strip was not given back", false, 0, board, 1},
  };
  for (const Case& c : cases) {
    changeTo(0, board);
    changeTo(WndController::kFocusWindowId, 700, "SolvantaVexa-聚焦", "SpotlightWnd");
    if (c.stripGivenBack) {
      postValueEvent(&hub, SET_TOOLBAR_VISIBLE, 1);
      QCoreApplication::sendPostedEvents();
      ASSERT_EQ(root.callsOf("updateSceneType").back()[0], "eboard") << c.what;
    }
    root.calls.clear();
    changeTo(c.next, c.nextWindow);
    EXPECT_EQ(root.callsOf("destroyChildDlg").size(), c.closes) << c.what;
  }
  // Once the window behind came in front, later changes close the dialog as ever: also
  // one to a window over the whiteboard, whose scene is the whiteboard's still.
  changeTo(WndController::kFocusWindowId, 700, "SolvantaVexa-聚焦", "SpotlightWnd");
  postValueEvent(&hub, SET_TOOLBAR_VISIBLE, 1);
  QCoreApplication::sendPostedEvents();
  changeTo(0, board);
  root.calls.clear();
  changeTo(14, static_cast<int>(desktop.add("ActivityCard", "SolvantaVexa-课堂活动")));
  ASSERT_EQ(root.callsOf("updateSceneType").back()[0], "eboard");
  EXPECT_EQ(root.callsOf("destroyChildDlg").size(), 1u);
}

// The login, class-list, navigation and outside words: what the page is told, root
// functions and data-model signals in one record, in order.
TEST_F(HubTest, LoginClassNavigationAndOutsideWordsReachThePageInOrder) {
  DataModel& model = DataModel::instance();
  QObject::connect(&model, &DataModel::loginUserInfoChanged, &root, [this] { root.rec("DM.loginUserInfoChanged", {}); });
  QObject::connect(&model, &DataModel::subjectNameChanged, &root, [this] { root.rec("DM.subjectNameChanged", {}); });
  QObject::connect(&model, &DataModel::classListChanged, &root, [this] { root.rec("DM.classListChanged", {}); });
  Json::Value login;
  Json::Reader().parse(R"({"arg":{"userInfo":{"uid":"u7","nick_name":"王老师",
      "avatar_remote":"https://example.invalid/a.png"}}})", login);
  UserManager::instance().setPhaseAndSubject("04", "初中", "02", "数学");
  UserManager::instance().parseUserInfo(login);
  QCoreApplication::sendPostedEvents();  // what the login itself posted

  auto valueEvent = [](AppEventType type, const QVariant& v) {
    auto* e = new BaseEvent(type);
    e->setValue(v);
    return e;
  };
  struct Row {
    const char* what;
    std::function<QEvent*()> event;
    std::vector<RootCall> expected;
  };
  const Row rows[] = {
      {"login", [] { return new QEvent(QEvent::Type(LOGIN_STATE_CHANGED)); },
       {{"updateLoginInfo", {"u7", "王老师", "https://example.invalid/a.png", "数学"}}, {"DM.loginUserInfoChanged", {}}}},
      {"class list", [] { return new QEvent(QEvent::Type(CLASS_LIST_CHANGED)); },
       {{"DM.subjectNameChanged", {}}, {"DM.classListChanged", {}}}},
      {"navigation", [&] { return valueEvent(UPDATE_LOGO_APP_NAV, QString("mainpage")); },
       {{"updateLogoAppNav", {"mainpage"}}}},
      {"outside visibility", [&] { return valueEvent(OMRA_SET_TOOLBAR_VISIBLE, 0); },
       {{"omraSetToolbarVisible", {0}}}},
      {"outside scale", [&] { return valueEvent(OMRA_dpiScale, 2); }, {{"yarvDpiScale", {2}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    root.calls.clear();
    post(r.event());
    std::vector<RootCall> got;
    for (const RootCall& c : root.calls)  // the avatar's own calls are not these words'
      if (c.name != "updateLoginUserAvatar") got.push_back(c);
    QStringList names;
    for (const RootCall& c : got) names << c.name;
    ASSERT_EQ(got.size(), r.expected.size()) << names.join(", ").toStdString();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, r.expected[i].name);
      EXPECT_EQ(got[i].args, r.expected[i].args);
    }
  }
  EXPECT_EQ(tbtest::LogLines::count("WndController::event()----type=OMRA_SET_TOOLBAR_VISIBLE, state=0"), 1);
  EXPECT_EQ(tbtest::LogLines::count("WndController::event()----type=OMRA_dpiScale, state=2"), 1);

}

TEST_F(HubTest, SlideShowButtonsFollowTheWindowInFrontInOrder) {
  DrawManager::instance().init();
  hub.init(&app);
  post(new PptInitEvent(4321, 1));
  const std::string created = queuedData("pptbar-bussiness-0").at(0);
  EXPECT_EQ(created, "{\"directives\":\"createWindows\",\"arg\":{\"hwnd\":" +
                         std::to_string(DrawManager::instance().drawWindowId()) + "}}");
  EXPECT_NE(DrawManager::instance().drawWindowId(), 0u);
  for (int k = 0; k < 100; ++k)
    QCoreApplication::postEvent(&hub, new CtrlWndChangedEvent(k % 2 ? 32 : 2, 0, "", ""));
  QCoreApplication::sendPostedEvents();
  const auto words = queuedData("pptbar-bussiness-0");
  ASSERT_EQ(words.size(), 101u);
  for (int k = 0; k < 100; ++k)
    EXPECT_EQ(words[k + 1], k % 2 ? "{\"directives\":\"hideAllWindows\",\"arg\":{}}"
                                  : "{\"directives\":\"showAllWindows\",\"arg\":{}}");
  EXPECT_FALSE(DrawManager::instance().drawWindow()->close());
  EXPECT_TRUE(DrawManager::instance().drawWindow()->isVisible());
}

TEST_F(HubTest, SwitchToolsColourKeepsItsWebText) {
  auto* e = new BaseEvent(SWITCH_TOOLS);
  e->setValue(QString("pen"));
  e->setValue2(4);
  post(e);  // no scene: only the log line
  EXPECT_EQ(hub.penEraserStateCopy().color, 0xFF1C1C);
  changeTo(34);  // courseware is a scene
  e = new BaseEvent(SWITCH_TOOLS);
  e->setValue(QString("pen"));
  e->setValue2(4);
  post(e);
  EXPECT_EQ(hub.penEraserStateCopy().color, 0x10C5FF);
  EXPECT_EQ(hub.penEraserStateCopy().colorWeb, "#10c5ff");
  EXPECT_EQ(DrawManager::instance().penColor(), 0x10C5FFu);
  EXPECT_EQ(root.callsOf("updatePenState").back()[2], "10c5ff");
  EXPECT_EQ(tbtest::LogLines::count("SWITCH_TOOLS----mode=pen, colorIndex=4, isScene=false"), 1);
}

}  // namespace
