// The dispatch of incoming bus messages: word in, store change or posted event out.
#include <gtest/gtest.h>

#include <QFile>

#include <climits>
#include <stdexcept>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/ipc/mq/msg_callback.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/tests/hub_support.h"
#include "platform/paths.h"

namespace {

using tbtest::EventRecorder;
using tbtest::LogLines;

KBUS::kbus_requestMsg business(const std::string& type, const std::string& data,
                               const std::string& topic = kSharedTopic, int msgType = 100) {
  return KBUS::kbus_requestMsg(msgType, topic, MqClientManager::businessMsg(type, data), 0, 0, "0201");
}

KBUS::kbus_requestMsg plain(const std::string& body) {
  return KBUS::kbus_requestMsg(100, kSharedTopic, body, 0, 0, "0101");
}

struct Expected {
  char receiver;  // 'W' WndController, 'D' DrawManager
  int type;
  QVariant v1, v2;
};

class DispatchTest : public ::testing::Test, public tbtest::HubFixture {
 protected:
  // Delivers the frame as the session thread would and returns what was posted.
  std::vector<Expected> deliver(const KBUS::kbus_requestMsg& frame) {
    EventRecorder wnd(&WndController::instance()), draw(&DrawManager::instance());
    callback.onRead(frame);
    QCoreApplication::sendPostedEvents();
    std::vector<Expected> out;
    for (const auto& e : wnd.events) out.push_back({'W', e.type, e.value, e.value2});
    for (const auto& e : draw.events) out.push_back({'D', e.type, e.value, e.value2});
    return out;
  }
  MsgCallback callback;
};

TEST_F(DispatchTest, WordsBecomeEvents) {
  struct Case {
    KBUS::kbus_requestMsg frame;
    std::vector<Expected> expected;
  };
  const std::string visible = R"({"directives":"setToolbarVisible","arg":{"visible":1}})";
  const Case cases[] = {
      {business("toolbar", visible), {{'W', SET_TOOLBAR_VISIBLE, 1, {}}}},
      {business("TooLBar", visible), {{'W', SET_TOOLBAR_VISIBLE, 1, {}}}},
      {business("HOME", R"({"directives":"homeToolbarShow","arg":{"buttom":2}})"),
       {{'W', SET_TOOLBAR_STATE, 2, QString("")}}},
      {business("asarFilePreview", R"({"directives":"notifyCloseFile"})"),
       {{'D', CLEAR_SCREEN, QString("preview"), false}}},
      {business("AsarFilePreview", R"({"directives":"notifyCloseFile"})"), {}},
      {business("toolbar", R"({"directives":"switchTools","arg":{"tool":"pen","color":"red"}})"),
       {{'W', SWITCH_TOOLS, QString("pen"), 0}}},
      {business("toolbar", R"({"directives":"addImageWindow","arg":{"windowList":["a","b","c"]}})"),
       {{'W', ADD_IMAGE_WINDOW, QString("a"), {}},
        {'W', ADD_IMAGE_WINDOW, QString("b"), {}},
        {'W', ADD_IMAGE_WINDOW, QString("c"), {}}}},
      {business("toolbar", R"({"directives":"setToolbarState","arg":{"state":true}})"),
       {{'W', SET_TOOLBAR_STATE, 1, QString("")}}},
      {business("toolbar", R"({"directives":"clearScreen","arg":{"from":"focus"}})"),
       {{'D', CLEAR_SCREEN, QString("focus"), false}}},
      {business("toolbar", R"({"directives":"doClear"})"), {{'W', SWITCH_SELECT, {}, {}}}},
      {business("toolbar", R"({"directives":"setFullscreen","arg":{"from":"netpad","fullscreen":1}})"),
       {{'W', SET_FULLSCREEN, QString("netpad"), 1}}},
      {business("ppt-addin", R"({"directives":"pptClose"})"), {{'D', CLEAR_SCREEN, QString("ppt"), false}}},
      {business("pollbox", R"({"directives":"clearComments"})"),
       {{'D', CLEAR_SCREEN, QString("pollbox"), false}}},
      {business("home", R"({"directives":"homeUserLogoutSuccess"})"),
       {{'W', SUBJECT_CHANGED, {}, {}}, {'D', CLEAR_SCREEN, QString(""), true}}},
      {plain(R"({"msgType":"PPT","directives":"goto","arg":{"pageIndex":"3","from":"ppt"}})"),
       {{'D', GOTO_PAGE, 3, QString("ppt")}}},
      {plain(R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":3}})"),
       {{'D', GOTO_PAGE, 3, QString("")}}},
      {plain(R"({"msgType":"ppt","directives":"clear"})"),
       {{'D', CLEAR_SCREEN, QString("screenClass"), false}}},
      {plain(R"({"msgType":"word","directives":"clear"})"), {}},
      {business("toolbar", visible, kSharedTopic, 200), {}},
      {business("toolbar", visible, kSharedTopic, 1000), {}},
      {business("other", visible), {}},
  };
  for (const Case& c : cases) {
    const auto got = deliver(c.frame);
    ASSERT_EQ(got.size(), c.expected.size()) << c.frame.getMsgBody();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].receiver, c.expected[i].receiver) << c.frame.getMsgBody();
      EXPECT_EQ(got[i].type, c.expected[i].type) << c.frame.getMsgBody();
      EXPECT_EQ(got[i].v1, c.expected[i].v1) << c.frame.getMsgBody();
      EXPECT_EQ(got[i].v2, c.expected[i].v2) << c.frame.getMsgBody();
    }
  }
  EXPECT_EQ(LogLines::count("MsgCallback-----------onRead()--------switchTools---解析color异常"), 1);
}

TEST_F(DispatchTest, AMemberOfTheWrongKindEndsOnlyThatMessage) {
  EXPECT_TRUE(deliver(business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":"1"}})")).empty());
  EXPECT_EQ(LogLines::count("bus message refused: "), 1);
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()捕获异常！"), 0);  // nothing was thrown
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()----退出！"), 1);
  EXPECT_EQ(deliver(business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":0}})")).size(), 1u);
}

TEST_F(DispatchTest, StoresFollowTheInteractionAndClassWords) {
  InteractManager& interact = InteractManager::instance();
  interact.setQuizShow(true);
  auto got = deliver(business("pollbox",
      R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":["discuss"]}})"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, INTERACT_LAYOUT_CHANGED);
  EXPECT_TRUE(interact.discussShow());
  EXPECT_FALSE(interact.quizShow());
  EXPECT_FALSE(interact.draftBoxShow());

  deliver(business("pollbox", R"({"directives":"interactionStatus","arg":{"mode":1,"status":1}})"));
  EXPECT_EQ(interact.extInteractionKind(), -1);
  EXPECT_TRUE(interact.extInteractionShown());
  deliver(business("pollbox", R"({"directives":"interactionScreenStatus","arg":{"status":3}})"));
  EXPECT_EQ(interact.lockScreenState(), 3);

  // Core-service words are read on both core-service topics, whatever the type word.
  got = deliver(business("anything",
      R"({"directives":"serviceStatus","arg":{"deviceType":1,"teachStatus":0,)"
      R"("pollbox":{"required":1},"justSink":{"isPaused":true}}})", "core-service"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, SERVICE_STATUS_CHANGED);
  EXPECT_EQ(ClassStatus::instance().deviceType(), 1);
  EXPECT_TRUE(ClassStatus::instance().serviceStatus().pollboxRequired);
  EXPECT_TRUE(ClassStatus::instance().serviceStatus().justSinkIsPaused);

  got = deliver(business("x", R"({"directives":"inClassSuccess"})", "core-service-persistent"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].v1, true);
  ClassStatus::instance().setTeachState(1);
  EXPECT_TRUE(deliver(business("x", R"({"directives":"inClassSuccess"})", "core-service")).empty());
  deliver(business("x", R"({"directives":"inClassLock"})", "core-service"));
  EXPECT_EQ(ClassStatus::instance().teachState(), 2);
  deliver(business("x", R"({"directives":"freezeScreenSuccess"})", "core-service"));
  EXPECT_EQ(ClassStatus::instance().freezeState(), 0);
}

TEST_F(DispatchTest, PresentationsAndInitReachTheHub) {
  auto got = deliver(business("ppt-addin",
      R"({"directives":"pptInfo","arg":[{"id":"A","presentHwnd":5,"playHwnd":0},{"id":"B","presentHwnd":6,"playHwnd":77}]})"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, TIMER_CONTROL);
  EXPECT_EQ(WndController::instance().slideShowWindow(), 77);
  EXPECT_TRUE(WndController::instance().pptTimerActive());

  EventRecorder wnd(&WndController::instance());
  callback.onRead(business("ppt-addin", R"({"directives":"initCtrlWindows","arg":{"processid":" 4321x"}})"));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(wnd.events.size(), 1u);
  EXPECT_EQ(wnd.events[0].type, PPT_INIT);
}

// A word with a member of the wrong kind or range, or text that is not JSON,
// changes no store and posts nothing; its refusal line names it.
TEST_F(DispatchTest, WrongShapesChangeNothingAndAreNamed) {
  InteractManager& interact = InteractManager::instance();
  interact.setLockScreenState(3);
  interact.setDiscussShow(true);
  ClassStatus::instance().setTeachState(1);
  WndController::instance().updatePptInfo(R"({"arg":[{"id":"A","presentHwnd":5,"playHwnd":77}]})");
  struct Case {
    KBUS::kbus_requestMsg frame;
    const char* named;  // what the refusal line names
  };
  const Case cases[] = {
      {business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":2147483648}})"), "arg.visible: "},
      {business("toolbar", R"({"directives":"setToolbarState","arg":{"state":1,"uuid":["x"]}})"), "arg.uuid: "},
      {business("toolbar", R"({"directives":"whiteboardState","arg":{"state":"1"}})"), "arg.state: "},
      {business("toolbar", R"({"directives":"setToolbarState","arg":{"state":-2147483649}})"), "arg.state: "},
      {business("toolbar", R"({"directives":"SendInteractMsg","args":{"type":"bogus"}})"), "args.type: unknown"},
      {business("toolbar", R"({"directives":"SendInteractMsg","args":{"type":"ALL"}})"), "args.type: unknown"},
      {business("toolbar", R"({"directives":"SendInteractMsg","arg":{"type":"vote"}})"), "args.type: missing"},
      {business("toolbar", R"({"directives":"SendInteractMsg"})"), "args.type: missing"},
      {business("toolbar", R"({"directives":"addImageWindow","arg":{"windowList":["a",{"t":1}]}})"),
       "arg.windowList[1]: "},
      // A title the overlay keeps pages of its own for is no image window.
      {business("toolbar", R"({"directives":"addImageWindow","arg":{"windowList":["a","wps-normal"]}})"),
       "arg.windowList[1]: \"wps-normal\" is a window of the overlay's own"},
      {business("toolbar", R"({"directives":"clearScreen","arg":{"from":{"k":"ppt"}}})"), "arg.from: "},
      {business("toolbar", R"({"directives":"setFullscreen","arg":{"from":"netpad","fullscreen":1e308}})"),
       "arg.fullscreen: "},
      {business("toolbar", R"({"directives":[1],"arg":{}})"), "directives: "},
      {business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1e999}})"), "not JSON"},
      {business("home", R"({"directives":"homeAppNavList","arg":{"current_nav":{"name":[1]}}})"),
       "arg.current_nav.name: "},
      {business("home", R"({"directives":"homeResponseUserClass","arg":{"classlist":[{"classid":"c"},7]}})"),
       "arg.classlist[1]: "},
      {business("home", R"({"directives":"homeResponseUserInfo","arg":{"userInfo":{"uid":{"a":1},"nick_name":"n"}}})"),
       "arg.userInfo.uid: "},
      {business("ppt-addin", R"({"directives":"pptInfo","arg":[{"id":"B","playHwnd":"77"}]})"), "arg[0]: playHwnd: "},
      {business("pollbox", R"({"directives":"interactionScreenStatus","arg":{"status":"9"}})"), "arg.status: "},
      {business("pollbox", R"({"directives":"moduleEntranceControl","arg":{"toolbarShowModule":"discuss"}})"),
       "arg.toolbarShowModule: "},
      {business("x", R"({"directives":"serviceStatus","arg":{"teachStatus":0,"justSink":{"isPaused":"no"}}})",
                "core-service"), "arg.justSink.isPaused: "},
      {plain(R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":"1000","from":"desktop"}})"),
       "arg.pageIndex: "},
      {plain(R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":"-1","from":"desktop"}})"), "arg.pageIndex: "},
      {plain(R"({"msgType":"ppt","directives":"goto","arg":{"pageIndex":3,"from":[]}})"), "arg.from: "},
      {plain("not json"), "not JSON"},
      // What is not JSON, in either kind of message.
      {business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1}} }}garbage)"),
       "not JSON: text after the value"},
      {business("toolbar", R"({"directives":"setToolbarVisible" /* c */,"arg":{"visible":1}})"), "not JSON: a comment"},
      {business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":1,}})"), "not JSON: a trailing comma"},
      {business("toolbar", "\xEF\xBB\xBF{\"directives\":\"setToolbarVisible\",\"arg\":{\"visible\":1}}"),
       "not JSON: a byte-order mark"},
      {business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":NaN}})"), "not JSON: unexpected N"},
      {business("toolbar", R"({'directives':'setToolbarVisible','arg':{'visible':1}})"), "not JSON: a single quote"},
      {plain(R"({"msgType":"ppt","directives":"clear"} x)"), "not JSON: text after the value"},
      {plain(R"({"msgType":"ppt","directives":"clear",})"), "not JSON: a trailing comma"},
      {plain(R"(// c
{"msgType":"ppt","directives":"clear"})"), "not JSON: a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.getMsgBody());
    LogLines::clear();
    EXPECT_TRUE(deliver(c.frame).empty());
    EXPECT_EQ(LogLines::count("bus message refused: topic \""), 1);
    EXPECT_EQ(LogLines::count(c.named), 1);
    EXPECT_EQ(LogLines::count("MsgCallback::onRead()捕获异常！"), 0);
  }
  EXPECT_EQ(interact.lockScreenState(), 3);
  EXPECT_TRUE(interact.discussShow());
  EXPECT_EQ(WndController::instance().slideShowWindow(), 77);
}

// A call made on the session thread that throws: the exception line, then the refusal
// that names it; the next message is handled.
TEST_F(DispatchTest, AThrowingHandlerIsLoggedAsAnException) {
  struct ThrowingLauncher : platform::Launcher {
    bool start(const platform::LaunchRequest&) override { throw std::runtime_error("no process slots"); }
  } throwing;
  platform::FakeProcessTable nothingRuns;
  platform::set_process_table(&nothingRuns);
  platform::set_process_launcher(&throwing);
  const QString program = QString::fromStdString(platform::program_dir() + "/spotlight");
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  LogLines::clear();
  EXPECT_TRUE(deliver(business("ebook", R"({"directives":"focusReady"})")).empty());
  QFile(program).remove();
  platform::set_process_launcher(&launcher);
  platform::set_process_table(nullptr);
  EXPECT_EQ(LogLines::count("MsgCallback::onRead()捕获异常！"), 1);
  EXPECT_EQ(LogLines::count("handler failed: no process slots"), 1);
  EXPECT_EQ(deliver(business("toolbar", R"({"directives":"setToolbarVisible","arg":{"visible":0}})")).size(), 1u);
}

// The show, fold and full-screen words take an integer (a fraction cut off, a
// boolean as 0 or 1, missing as 0) and pass it on as it came; a text is refused.
// The page unfolds the strip only for state 1 and folds it for any other, and the
// hub takes full screen as 0 or 1 and ignores any other value without a line.
TEST_F(DispatchTest, FlagWordsPassTheirIntegerOn) {
  struct Word {
    const char* directive;
    const char* member;
    const char* rest;  // the other members of "arg"
    int event;
    bool valueFirst;  // the integer is the event's first value (else its second)
  };
  const Word words[] = {
      {"setToolbarState", "state", R"("uuid":"")", SET_TOOLBAR_STATE, true},
      {"setFullscreen", "fullscreen", R"("from":"netpad")", SET_FULLSCREEN, false},
      {"setToolbarVisible", "visible", "", SET_TOOLBAR_VISIBLE, true},
      {"omraSetToolbarVisible", "visible", "", OMRA_SET_TOOLBAR_VISIBLE, true},
      {"whiteboardState", "state", "", WHITEBOARD_STATE, true},
  };
  constexpr int kRefused = INT_MIN;
  const std::pair<const char*, int> values[] = {  // nullptr: the member is missing
      {"2", 2},     {"-1", -1},      {"1.5", 1},     {"\"1\"", kRefused},     {"true", 1},
      {nullptr, 0}, {"0.5", 0},      {"0", 0},       {"false", 0},            {"1", 1},
      {"2147483647", INT_MAX},       {"1e10", kRefused}, {"[1]", kRefused}};
  for (const Word& w : words)
    for (const auto& v : values) {
      std::string arg = v.first ? std::string("\"") + w.member + "\":" + v.first : "";
      if (*w.rest) arg += (arg.empty() ? "" : ",") + std::string(w.rest);
      const std::string data = std::string(R"({"directives":")") + w.directive + R"(","arg":{)" + arg + "}}";
      SCOPED_TRACE(data);
      LogLines::clear();
      root.calls.clear();
      const auto got = deliver(business("toolbar", data));
      if (v.second == kRefused) {
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(LogLines::count("bus message refused: topic \""), 1);
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].type, w.event);
      const QVariant posted = w.valueFirst ? got[0].v1 : got[0].v2;
      EXPECT_EQ(posted.type(), QVariant::Int);
      EXPECT_EQ(posted.toInt(), v.second);
      if (w.event == SET_TOOLBAR_STATE) {
        const auto calls = root.callsOf("setToolbarState");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0][0].toInt(), v.second);  // the page folds for any state but 1
      } else if (w.event == SET_FULLSCREEN) {
        const bool taken = v.second == 0 || v.second == 1;
        EXPECT_EQ(LogLines::count("WndController::setFullScreenState()"), taken ? 1 : 0);
        EXPECT_TRUE(root.calls.empty());
      }
    }
}

TEST(InteractWords, MapToTheirCommands) {
  const std::pair<const char*, int> table[] = {{"all", 0}, {"quick", 3}, {"vote", 2}, {"random", 5},
      {"scShare", 10}, {"scLock", 11}, {"scUnlock", 12}, {"boardcastingBegin", 13},
      {"boardcastingEnd", 14}, {"exit", 16}, {"ALL", -1}, {"", -1}};
  for (const auto& row : table) EXPECT_EQ(InteractManager::interactTypeOf(row.first), row.second) << row.first;
}

}  // namespace
