// The logo and more dialogs' commands as the other programs receive them: each
// command goes through the toolbar's filter and bus client to a private kbusd,
// where a hand-driven peer reads every message up to a marker the test sends after
// the command.
#include <json/json.h>

#include <QDir>
#include <QFileInfo>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/tests/page_bus_support.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process/process.h"

using namespace tbtest;

namespace {

constexpr const char* kCollapse = "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}";
constexpr const char* kExpand = "{\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"1\"}}";

// One message as a line: "topic type data"; the usage reports as "usage <id>|<oid>",
// the tool state as "state <word>".
std::string line(const WireMsg& m) {
  if (m.topic == kUsageTopic) {
    Json::Value v;
    Json::Reader().parse(m.data, v);
    if (v["type"].asString() == "trigger")
      return "usage " + v["eventid"].asString() + "|" + v["oid"].asString();
    return "report " + m.data;
  }
  if (m.topic == kToolbarStateTopic) {
    Json::Value v;
    Json::Reader().parse(m.data, v);
    return "state " + v["directives"].asString();
  }
  return m.topic + " " + m.type + " " + m.data;
}

std::string shared(const std::string& type, const std::string& data) {
  return std::string(kSharedTopic) + " " + type + " " + data;
}

// A command line for the presentation add-in.
std::string addin(const std::string& data) { return "pptaddin-bussiness-0 ppt " + data; }

std::string usage(const std::string& id, const std::string& oid = "") {
  return "usage " + id + "|" + oid;
}

class DialogBusTest : public PageOnBusSuite {
 protected:
  // No focus tool or recording service runs, whatever else runs on the machine.
  void SetUp() override {
    PageOnBusSuite::SetUp();
    LogLines::clear();
    platform::set_process_table(&noPrograms);
  }
  void TearDown() override {
    platform::set_process_table(nullptr);
    PageOnBusSuite::TearDown();
  }
  platform::FakeProcessTable noPrograms;

  // The window in front; what the change itself sends is read away.
  void changeTo(int id) {
    QCoreApplication::postEvent(&WndController::instance(), new CtrlWndChangedEvent(id, 0, "", ""));
    settle();
    marked();
  }

  // A command of the page window `wid`; the messages it caused, in order.
  std::vector<std::string> press(const char* wid, const char* cid, const QString& data = "") {
    QmlController::instance().sendEvent(wid, cid, data);
    settle();
    return marked();
  }

  // Sends the marker and reads up to it.
  std::vector<std::string> marked() {
    MqClientManager::instance().sendBusinessMsg("marker", "{}", kSharedTopic, 1);
    std::vector<std::string> out;
    WireMsg m;
    while (bus->next(m)) {
      if (m.type == "marker") return out;
      out.push_back(line(m));
    }
    ADD_FAILURE() << "the marker did not arrive";
    return out;
  }
};

using Lines = std::vector<std::string>;

}  // namespace

// With the whiteboard in front the select tool that ends every logo command is
// published too, so it shows on the wire as the last message.
TEST_F(DialogBusTest, LogoCommandsSendTheirWordsThenSelect) {
  changeTo(0);
  struct Row {
    const char* cid;
    const char* data;
    Lines expected;  // before the select state
  };
  const Row rows[] = {
      {"btnvmqa", "", {"tivra-bussiness-0 ActiveTIVRAWindow {}", usage("0000008C")}},
      {"btnskzs", "", {usage("00000087"), shared("ActiveDlgSKZS", "{}")}},
      {"btnQuit", "", {shared("ActiveDlgExit", "{}")}},
      {"userInfo", "", {usage("00000085"), shared("ActiveUserInfo", "{}")}},
      {"btnHome", "", {usage("00000017"), shared("ActiveTeaching", "{}"), shared("toolbar", kCollapse)}},
      {"btnPan", "", {shared("ActivePan", "{}"), shared("toolbar", kCollapse)}},
      {"btnHomework", "", {usage("00000019"), shared("ActiveHomeWork", "{}"), shared("toolbar", kCollapse)}},
      {"btnLessonPrepare", "", {usage("00000018"), shared("ActiveLessonPrepare", "{}")}},
      {"btnPractice", "", {usage("0000001C"), shared("ActivePractice", "{}")}},
      {"btnData", "", {usage("0000001B"), shared("ActiveDataStatistics", "{}")}},
      {"btnEBook", "", {usage("00000014"), shared("OpenEBook", "{}")}},
      {"btnWhiteboard", "", {usage("00000015"), shared("AIboard", "{\"directives\":\"openWhiteboard\"}"),
                             shared("toolbar", kCollapse)}},
      {"btnDesktop", "", {usage("00000016"), shared("GotoDesktop", "{}"),
                          addin("{\"cmdLine\":\"hideAllWindow\"}"),
                          "spotlight-bussiness0 toolbar {\"order\":\"hideSpotlightWnd\"}",
                          shared("toolbar", kCollapse)}},
      {"PPT", "p1", {usage("0000008D"), addin("{\"cmdLine\":\"showCard\"}"),
                     addin("{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"p1\"}}"),
                     shared("toolbar", kCollapse)}},
      {"btnInteract", "0", {shared("toolbar", "{\"directives\":\"showInteractionWindow\",\"arg\":{\"mode\":0}}")}},
      {"btnInteract_ex", "1", {shared("toolbar", "{\"directives\":\"showInteractionWindow\",\"arg\":{\"mode\":1}}")}},
      {"btnInteract", "0}}", {}},  // refused: not a number
      {"btnUnknown", "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cid) + " " + r.data);
    Lines expected = r.expected;
    expected.push_back("state select");
    EXPECT_EQ(press("dlgLogo", r.cid, r.data), expected);
  }
  EXPECT_EQ(LogLines::count("LogoEventFilter::event()----btnInteract mode is not a number: 0}}"), 1);
  changeTo(32);
}

TEST_F(DialogBusTest, FreezeIsDebouncedUnfreezeIsNot) {
  platform::FakeClock clock(0);
  auto* logo = static_cast<LogoEventFilter*>(QmlController::instance().filterFor("dlgLogo"));
  logo->setClock(&clock);
  changeTo(0);
  ClassStatus::instance().setFreezeState(1);
  const std::string freeze = "core-service coreService {\"directives\":\"freezeScreen\",\"arg\":{}}";
  const std::string unfreeze = "core-service coreService {\"directives\":\"unfreezeScreen\",\"arg\":{}}";
  // The first press counts even at the clock's origin.
  EXPECT_EQ(press("dlgLogo", "btnFreeze"), (Lines{freeze, usage("0000008B"), "state select"}));
  clock.set(1500);
  EXPECT_EQ(press("dlgLogo", "btnFreeze"), Lines{});  // dropped, not even the tool changes
  clock.set(2000);
  EXPECT_EQ(press("dlgLogo", "btnFreeze"), (Lines{freeze, usage("0000008B"), "state select"}));
  ClassStatus::instance().setFreezeState(0);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(press("dlgLogo", "btnFreeze"), (Lines{unfreeze, "state select"}));
  ClassStatus::instance().setFreezeState(1);
  logo->setClock(nullptr);
  changeTo(32);
}

TEST_F(DialogBusTest, ClassStartsOrEndsWithTheUsersNames) {
  Json::Value user;
  Json::Reader().parse(R"({"arg":{"userInfo":{"uid":"u1","nick_name":"张\"老\\师","login_name":"zh\\ang\""}}})",
                       user);
  UserManager::instance().parseUserInfo(user);
  settle();
  marked();
  ClassStatus::instance().setTeachState(0);
  Lines got = press("dlgLogo", "btnClass");
  EXPECT_EQ(ClassStatus::instance().teachState(), 2);
  ASSERT_EQ(got.size(), 1u);  // the select tool is not published with nothing watched in front
  const std::string prefix = "core-service coreService ";
  ASSERT_EQ(got[0].rfind(prefix, 0), 0u) << got[0];
  Json::Value sent;
  ASSERT_TRUE(Json::Reader().parse(got[0].substr(prefix.size()), sent)) << got[0];
  EXPECT_EQ(sent["directives"].asString(), "startClass");
  EXPECT_EQ(sent["arg"]["loginName"].asString(), "zh\\ang\"");
  EXPECT_EQ(sent["arg"]["userName"].asString(), "张\"老\\师");
  EXPECT_EQ(QmlController::instance().rootObject()->property("currentTool").toString(), "select");

  ClassStatus::instance().setTeachState(1);
  got = press("dlgLogo", "btnClass");
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(Json::Reader().parse(got[0].substr(prefix.size()), sent));
  EXPECT_EQ(sent["directives"].asString(), "endClass");
  EXPECT_EQ(ClassStatus::instance().teachState(), 1);
  ClassStatus::instance().setTeachState(0);
}

TEST_F(DialogBusTest, ClassChoiceSwitchesKnownClassesAndReportsEither) {
  Json::Value list;
  Json::Reader().parse(R"({"arg":{"current_classid":"7","current_subjectcode":"01","classlist":[
      {"classid":"7","subjectcode":"01","classname":"a"},
      {"classid":"8\"","subjectcode":"02","classname":"b"}]}})", list);
  UserManager::instance().parseClassList(list);
  struct Row {
    const char* key;
    Lines expected;
    const char* current;
  };
  const Row rows[] = {
      {"8\"02",
       {shared("SwitchClass", "{\"classid\":\"8\\\"\",\"subjectcode\":\"02\"}"),
        "report {\"type\":\"common\",\"data\":{\"classId\":\"8\\\"\"}}", usage("00000013", "8\"")},
       "8\"02"},
      {"nope",
       {"report {\"type\":\"common\",\"data\":{\"classId\":\"\"}}", usage("00000013")},
       "8\"02"},
      {"", {"report {\"type\":\"common\",\"data\":{\"classId\":\"\"}}", usage("00000013")}, "8\"02"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(press("dlgLogo", "classInfo", r.key), r.expected);
    EXPECT_EQ(UserManager::instance().currentClassId(), r.current);
  }
}

TEST_F(DialogBusTest, MoreUndoByWindowRedoAlways) {
  const std::string undo = shared("toolbar", "{\"directives\":\"undo\",\"arg\":{}}");
  const std::string ebookUndo = shared("ebook", "{\"directives\":\"undo\",\"arg\":{}}");
  const std::string redo = shared("toolbar", "{\"directives\":\"redo\",\"arg\":{}}");
  const std::pair<int, Lines> undoRows[] = {{0, {usage("0000002D"), undo}},
                                            {1, {usage("0000002D"), ebookUndo}},
                                            {5, {usage("0000002D")}},
                                            {32, {usage("0000002D")}}};
  for (const auto& r : undoRows) {
    SCOPED_TRACE(r.first);
    changeTo(r.first);
    LogLines::clear();
    EXPECT_EQ(press("dlgMore", "btnUndo"), r.second);
    EXPECT_EQ(LogLines::count("DrawManager::undo()"), 1);
  }
  for (int id : {0, 2}) {
    SCOPED_TRACE(id);
    changeTo(id);
    LogLines::clear();
    EXPECT_EQ(press("dlgMore", "btnRedo"), (Lines{usage("000000CF"), redo}));
    EXPECT_EQ(LogLines::count("DrawManager::redo()"), 1);
  }
  changeTo(32);
  EXPECT_EQ(press("dlgMore", "btnTimer"), (Lines{usage("00000066"), shared("OpenTimer", "{}")}));
  EXPECT_EQ(press("dlgMore", "btnPhoto"), (Lines{usage("00000036"), shared("OpenPlatform", "{}")}));
  // No recording service runs: the home application is asked.
  EXPECT_EQ(press("dlgMore", "btnRecord"),
            (Lines{usage("00000037"),
                   shared("ActiveAIrecording", "{\"directives\":\"homeOpenAIrecording\",\"arg\":{}}")}));
  EXPECT_EQ(press("dlgMore", "btnUnknown"), Lines{});
}

TEST_F(DialogBusTest, WritingBoardThatDoesNotStartIsNotReportedOpened) {
  changeTo(0);
  const std::string path = platform::program_dir() + "/../../overlayboard/overlayboard";
  ASSERT_FALSE(QFile::exists(QString::fromStdString(path)));
  EXPECT_EQ(press("dlgMore", "btnSlideBoard"), (Lines{shared("toolbar", kExpand), "state select"}));
  EXPECT_EQ(LogLines::count("MoreEventFilter::event()----the writing board did not start: " + path), 1);
  changeTo(32);
}

// A program file the toolbar may start, in this test program's own layout
// (<program folder>/../..), removed at the end.
class ProgramFile {
 public:
  explicit ProgramFile(const std::string& relative) : path_(platform::program_dir() + relative) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).path());
    QFile f(QString::fromStdString(path_));
    made_ = f.open(QIODevice::WriteOnly);
  }
  ~ProgramFile() { QFile::remove(QString::fromStdString(path_)); }
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

TEST_F(DialogBusTest, WritingBoardThatStartsIsOwnedByTheDrawingWindowAndReported) {
  ProgramFile board("/../../overlayboard/overlayboard");
  ASSERT_TRUE(board.made());
  platform::RecordingLauncher launcher;
  platform::set_process_launcher(&launcher);
  changeTo(0);
  EXPECT_EQ(press("dlgMore", "btnSlideBoard"),
            (Lines{shared("toolbar", kExpand), usage("000000CC"), "state select"}));
  platform::set_process_launcher(nullptr);
  const auto started = launcher.requests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].args, (std::vector<std::string>{std::to_string(DrawManager::instance().drawWindowId()),
                                                       "--processname=overlayboard"}));
  EXPECT_NE(DrawManager::instance().drawWindowId(), 0u);
  EXPECT_EQ(LogLines::count("the writing board did not start"), 0);
  changeTo(32);
}

// The strip's focus, presentation and home buttons.
TEST_F(DialogBusTest, StripFocusPresentationAndHomeButtons) {
  ProgramFile focusTool("/spotlight");
  ASSERT_TRUE(focusTool.made());
  platform::RecordingLauncher launcher;
  platform::set_process_launcher(&launcher);
  // The e-book viewer in front focuses itself; elsewhere the focus tool starts.
  changeTo(1);
  EXPECT_EQ(press("sceneToolbar", "btnFocus"), Lines{shared("ebook", "{\"directives\":\"DoFocus\",\"arg\":{}}")});
  EXPECT_TRUE(launcher.requests().empty());
  changeTo(32);
  EXPECT_EQ(press("sceneToolbar", "btnFocus"), Lines{usage("0000000D")});
  ASSERT_EQ(launcher.requests().size(), 1u);
  EXPECT_EQ(launcher.requests()[0].args.at(1), "--eBook=0");
  // A running focus tool is asked to show instead.
  platform::FakeProcessTable focusRuns;
  focusRuns.add("spotlight", 4242);
  platform::set_process_table(&focusRuns);
  EXPECT_EQ(press("sceneToolbar", "btnFocus"),
            Lines{"spotlight-bussiness0 toolbar {\"order\":\"showSpotlightWnd\",\"isEbook\":0}"});
  platform::set_process_table(&noPrograms);
  platform::set_process_launcher(nullptr);
  EXPECT_EQ(launcher.requests().size(), 1u);

  // No presentation open: lesson preparation is asked for, the add-in gets an empty id.
  WndController::instance().updatePptInfo("{\"arg\":[]}");
  EXPECT_EQ(press("sceneToolbar", "btnPPT"),
            (Lines{shared("ActiveLessonPrepare", "{}"), addin("{\"cmdLine\":\"showCard\"}"),
                   addin("{\"cmdLine\":\"activePPT\",\"data\":{\"id\":\"\"}}")}));
  EXPECT_EQ(press("sceneToolbar", "btnHome"), Lines{shared("ActiveTeaching", "{}")});
}

TEST_F(DialogBusTest, FocusToolThatDoesNotStartShowsTheStripAgain) {
  platform::RecordingLauncher refusing(false);
  platform::set_process_launcher(&refusing);
  QObject* root = QmlController::instance().rootObject();
  QMetaObject::invokeMethod(root, "setToolbarVisible", Q_ARG(QVariant, 0));
  ASSERT_FALSE(qobject_cast<QWindow*>(root)->isVisible());
  EXPECT_EQ(press("dlgMore", "btnFocus"), Lines{usage("0000000D")});
  EXPECT_TRUE(waitUntil([&] { return qobject_cast<QWindow*>(root)->isVisible(); }));
  EXPECT_EQ(LogLines::count("MoreEventFilter::event()----the focus tool did not start"), 1);
  platform::set_process_launcher(nullptr);
}
