// The bridge's routing and services, the pen, eraser, strip and main-window filters
// against the hub with a recording root, and the page's data model.
#include <gtest/gtest.h>

#include <json/json.h>

#include <array>

#include "apps/classbar/src/toolbar/draw/draw_manager.h"
#include "apps/classbar/src/toolbar/filter/qml_event_filters.h"
#include "apps/classbar/src/toolbar/qml/data_model.h"
#include "apps/classbar/src/toolbar/qml/qml_controller.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/tests/hub_support.h"
#include "platform/debug_sink.h"

using namespace tbtest;

namespace {

class FilterTest : public ::testing::Test, public HubFixture {
 protected:
  WndController& hub = WndController::instance();
  QmlController& qc = QmlController::instance();

  void changeTo(int id) {
    QCoreApplication::postEvent(&hub, new CtrlWndChangedEvent(id, 0, "", ""));
    QCoreApplication::sendPostedEvents();
  }
  // A command of the page window `wid`, delivered; returns what it queued.
  std::vector<Sent> command(const char* wid, const char* cid, const QString& data = QString()) {
    const size_t mark = queued().size();
    root.calls.clear();
    qc.sendEvent(wid, cid, data);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();  // what the filter posted in turn
    auto all = queued();
    return std::vector<Sent>(all.begin() + static_cast<long>(mark), all.end());
  }
};

std::vector<std::string> usages(const std::vector<Sent>& sent) {
  std::vector<std::string> out;
  for (const Sent& s : sent)
    if (s.topic == kUsageTopic) {
      Json::Value v;
      Json::Reader().parse(s.data, v);
      out.push_back(v["eventid"].asString() + "|" + v["oid"].asString());
    }
  return out;
}

std::vector<std::string> onTopic(const std::vector<Sent>& sent, const char* topic) {
  std::vector<std::string> out;
  for (const Sent& s : sent)
    if (s.topic == topic) out.push_back(s.type + " " + s.data);
  return out;
}

}  // namespace

TEST_F(FilterTest, BridgePostsOnlyToTheExactWindowName) {
  QObject* pen = qc.filterFor("dlgPen");
  ASSERT_TRUE(pen);
  EXPECT_FALSE(qc.filterFor("DlgPen"));
  for (const char* wid : {"dlgEraser", "sceneToolbar", "dlgLogo", "dlgMore", "mainWindow"})
    EXPECT_TRUE(qc.filterFor(wid)) << wid;
  EventRecorder seen(pen);
  qc.sendEvent("DlgPen", "b1", "");
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(seen.events.empty());
  qc.sendEvent("dlgPen", "b1", "");
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(seen.events.size(), 1u);
  EXPECT_EQ(seen.events[0].type, QML_EVENT);
  EXPECT_EQ(LogLines::count("QmlController::sendEvent()----wid=dlgPen, cid=b1, data="), 1);
  EXPECT_EQ(LogLines::count("QmlController::sendEvent()----wid=DlgPen, cid=b1, data="), 1);
}

TEST_F(FilterTest, BridgeLogLevelsAndDeviceType) {
  std::vector<std::string> debug;
  platform::set_debug_sink([&](const std::string& t) { debug.push_back(t); });
  qc.log("a");
  qc.log("b", "error");
  qc.log("c", "warn");
  platform::set_debug_sink(nullptr);
  EXPECT_EQ(LogLines::count("QML_LOG:a"), 1);
  EXPECT_EQ(LogLines::count("QML_LOG:b"), 1);
  EXPECT_EQ(LogLines::count("QML_LOG:c"), 0);
  EXPECT_EQ(debug.size(), 3u);

  for (auto row : {std::make_pair(0, "pad"), std::make_pair(1, "screen"), std::make_pair(2, "pad")}) {
    ServiceStatus s;
    s.deviceType = row.first;
    ClassStatus::instance().setServiceStatus(s);
    EXPECT_EQ(qc.deviceType(), row.second) << row.first;
  }
}

TEST_F(FilterTest, PenCommandsChangeTheStateAndAlwaysPublishIt) {
  struct Row {
    const char* cid;
    const char* data;
    int type, index;
    double thickness;
    long long color;
    const char* web;
    const char* usage;  // "" for none
  };
  // Each row starts from the state the previous one left (the overlay's: 0xff1c1c).
  const Row rows[] = {
      {"onColorChanged", R"({"isScene":"1","color":"ff1c1c"})", 4, 1, 3.0, 16718876, "#ff1c1c", "0000009A|#ff1c1c"},
      {"onColorChanged", R"({"isScene":"1","color":"zz"})", 4, 1, 3.0, 0, "#zz", "0000009A|#zz"},
      {"onThicknessChanged", R"({"isScene":"1","thickness":"t2"})", 4, 2, 5.0, 0, "#zz", "00000024|"},
      {"onThicknessChanged", R"({"isScene":"1","thickness":"t9"})", 4, 2, 5.0, 0, "#zz", ""},
      {"onThicknessChanged", R"({"isScene":"1","thickness":"t3"})", 4, 3, 8.0, 0, "#zz", "00000025|"},
      {"onBrushTypeChanged", R"({"isScene":"1","brush":"b2"})", 3, 3, 8.0, 0, "#zz", ""},
      {"onBrushTypeChanged", "not json", 3, 3, 8.0, 0, "#zz", ""},
      {"somethingElse", "", 3, 3, 8.0, 0, "#zz", ""},
      {"onThicknessChanged", R"({"isScene":"1","thickness":"t1"})", 3, 1, 3.0, 0, "#zz", "00000023|"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cid) + " " + r.data);
    const auto sent = command("dlgPen", r.cid, r.data);
    const PenEraserState s = hub.penEraserStateCopy();
    EXPECT_EQ(s.type, r.type);
    EXPECT_EQ(s.thicknessIndex, r.index);
    EXPECT_EQ(s.thickness, r.thickness);
    EXPECT_EQ(s.color, r.color);
    EXPECT_EQ(s.colorWeb, r.web);
    EXPECT_EQ(usages(sent), *r.usage ? std::vector<std::string>{r.usage} : std::vector<std::string>{});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().topic, kToolbarStateTopic);
    EXPECT_EQ(sent.back().data.rfind("{\"directives\":\"pen\"", 0), 0u);
    EXPECT_EQ(DrawManager::instance().brushType(), r.type);
    EXPECT_EQ(DrawManager::instance().penColor(), static_cast<quint32>(r.color));
    ASSERT_EQ(root.callsOf("updatePenState").size(), 1u);
    EXPECT_EQ(root.callsOf("updatePenState")[0][1], r.index);
  }
  // Events of other types are not the filter's.
  QEvent other(QEvent::User);
  EXPECT_FALSE(qc.filterFor("dlgPen")->event(&other));
}

TEST_F(FilterTest, EraserSizesFollowTheDisplayScaleTruncated) {
  display.setDpi(120);  // scale 1.25
  hub.setupDisplay();
  const std::pair<const char*, std::array<int, 3>> rows[] = {
      {"e2", {143, 171, 2}}, {"e1", {47, 57, 1}}, {"", {47, 57, 1}}};
  for (const auto& r : rows) {
    const auto sent = command("dlgEraser", "onThicknessChanged",
                              QString("{\"isScene\":\"1\",\"thickness\":\"%1\"}").arg(r.first));
    const PenEraserState s = hub.penEraserStateCopy();
    EXPECT_EQ((std::array<int, 3>{s.eraserWidth, s.eraserHeight, s.eraserIndex}), r.second) << r.first;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].data.find("\"directives\":\"eraser\""), std::string::npos);
    EXPECT_NE(sent[0].data.find("\"eraser\":{\"width\":" + std::to_string(r.second[0]) + ",\"height\":" +
                                std::to_string(r.second[1])),
              std::string::npos);
    EXPECT_EQ(DrawManager::instance().eraserWidth(), r.second[0]);
    EXPECT_EQ(root.callsOf("updatePenState").size(), 1u);
  }
  display.setDpi(96);
}

TEST_F(FilterTest, ClearGoesToTheBoardInFrontOrClearsTheOverlay) {
  const char* clear = "{\"directives\":\"clear\",\"arg\":{}}";
  struct Row {
    int id;
    std::vector<std::string> shared;
    const char* tool;  // nullptr: the tool stays
    bool overlayCleared;
  };
  const Row rows[] = {{0, {std::string("toolbar ") + clear}, "pen", false},
                      {1, {std::string("ebook ") + clear}, nullptr, false},
                      {2, {}, "select", true},
                      {32, {}, "select", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    changeTo(r.id);
    LogLines::clear();
    const auto sent = command("dlgEraser", "doClear", "");
    EXPECT_EQ(onTopic(sent, kSharedTopic), r.shared);
    const auto tools = root.callsOf("switchTools");
    if (r.tool) {
      ASSERT_EQ(tools.size(), 1u);
      EXPECT_EQ(tools[0][0], r.tool);
    } else {
      EXPECT_TRUE(tools.empty());
    }
    EXPECT_EQ(LogLines::count("DrawManager::clear()----key=, all=false"), r.overlayCleared ? 1 : 0);
    EXPECT_EQ(onTopic(command("dlgEraser", "areaClear", ""), kSharedTopic),
              std::vector<std::string>{"toolbar {\"directives\":\"areaClean\",\"arg\":{}}"});
  }
}

TEST_F(FilterTest, StripCommands) {
  changeTo(0);
  LogLines::clear();
  auto sent = command("sceneToolbar", "btnUndo");
  EXPECT_EQ(usages(sent), std::vector<std::string>{"0000002D|"});
  EXPECT_EQ(onTopic(sent, kSharedTopic),
            std::vector<std::string>{"toolbar {\"directives\":\"undo\",\"arg\":{}}"});
  changeTo(1);
  sent = command("sceneToolbar", "btnUndo");
  EXPECT_TRUE(onTopic(sent, kSharedTopic).empty());
  EXPECT_EQ(LogLines::count("DrawManager::undo()"), 2);

  changeTo(32);
  sent = command("sceneToolbar", "btnEraser");
  EXPECT_EQ(usages(sent), std::vector<std::string>{"0000000C|1"});
  EXPECT_EQ(onTopic(sent, kToolbarStateTopic).size(), 1u);
  EXPECT_EQ(DrawManager::instance().currentDrawMode(), 2);
  const PenEraserState pen = hub.penEraserStateCopy();
  sent = command("sceneToolbar", "btnPen");
  EXPECT_EQ(usages(sent), std::vector<std::string>{"0000000B|{\"type\":" + std::to_string(pen.type) +
                                                   ",\"thickness\":" + std::to_string(pen.thicknessIndex) +
                                                   ",\"color\":" + std::to_string(pen.color) + "}"});
  EXPECT_EQ(DrawManager::instance().currentDrawMode(), 1);
  sent = command("sceneToolbar", "btnEBook");
  EXPECT_EQ(root.callsOf("switchTools").at(0)[0], "select");
  EXPECT_EQ(onTopic(sent, kSharedTopic), std::vector<std::string>{"OpenEBook {}"});
  EXPECT_EQ(onTopic(command("sceneToolbar", "btnBaiban"), kSharedTopic),
            std::vector<std::string>{"AIboard {\"directives\":\"openWhiteboard\"}"});
  EXPECT_EQ(usages(command("sceneToolbar", "btnWhiteboard")), std::vector<std::string>{"00000015|"});

  // The page's scale goes in bare; a text that is not a number is refused.
  EXPECT_EQ(onTopic(command("sceneToolbar", "c_scale", "1.5"), kSharedTopic),
            std::vector<std::string>{"omraScale {\"directives\":\"c_scale\",\"arg\":{\"mode\":1.5}}"});
  LogLines::clear();
  EXPECT_TRUE(command("sceneToolbar", "c_height", "64px").empty());
  EXPECT_EQ(LogLines::count("SceneToolbarEventFilter::event()----c_height is not a number: 64px"), 1);

  EventRecorder seen(&hub);
  for (const char* data : {"1", "0", "x"}) {
    command("sceneToolbar", "onVisibilityChanged", data);
  }
  ASSERT_EQ(seen.events.size(), 3u);
  EXPECT_EQ(seen.events[0].type, SET_OWNER_TOPMOST);
  EXPECT_EQ(seen.events[0].value, true);
  EXPECT_EQ(seen.events[1].value, false);
  EXPECT_EQ(seen.events[2].value, false);
}

// A page named "mainWindow" reports usage, sets draw modes and folds; it never
// switches the tool.
TEST_F(FilterTest, MainWindowCommands) {
  changeTo(32);
  const PenEraserState pen = hub.penEraserStateCopy();
  const std::string penOid = "{\"type\":" + std::to_string(pen.type) + ",\"thickness\":" +
                             std::to_string(pen.thicknessIndex) + ",\"color\":" +
                             std::to_string(pen.color) + "}";
  const std::string collapse = "toolbar {\"directives\":\"SetBoardVisible\",\"arg\":{\"visible\":\"0\"}}";
  struct Row {
    const char* cid;
    const char* data;
    std::vector<std::string> usage;
    int mode;  // the overlay's draw mode afterwards
    bool collapses;
  };
  const Row rows[] = {
      {"btnLogo", "", {"00000020|"}, 0, false},
      {"btnPen", "", {"0000000B|" + penOid}, 1, false},
      {"btnEraser", "", {"0000000C|" + std::to_string(pen.eraserIndex)}, 2, false},
      {"btnSelect", "", {"0000000A|"}, 0, false},
      {"btnInteract", "", {"0000000E|"}, 0, false},
      {"btnSubject", "", {}, 0, false},
      {"btnMore", "", {"0000000F|"}, 0, false},
      {"move", "", {"000000CD|"}, 0, false},
      {"state", "0", {"000000CE|"}, 0, false},
      {"state", "1", {"000000CE|"}, 0, true},
      {"state", "x", {"000000CE|"}, 0, false},
      {"btnUnknown", "", {}, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.cid) + " " + r.data);
    const auto sent = command("mainWindow", r.cid, r.data);
    EXPECT_EQ(usages(sent), r.usage);
    EXPECT_EQ(onTopic(sent, kSharedTopic), r.collapses ? std::vector<std::string>{collapse}
                                                       : std::vector<std::string>{});
    EXPECT_TRUE(onTopic(sent, kToolbarStateTopic).empty());
    EXPECT_EQ(DrawManager::instance().currentDrawMode(), r.mode);
    EXPECT_TRUE(root.callsOf("switchTools").empty());
  }
  EventRecorder seen(&hub);
  for (const char* data : {"1", "0", "x"}) command("mainWindow", "onVisibilityChanged", data);
  ASSERT_EQ(seen.events.size(), 3u);
  EXPECT_EQ(seen.events[0].type, SET_OWNER_WINDOW);
  EXPECT_EQ(seen.events[0].value, true);
  EXPECT_EQ(seen.events[1].value, false);
  EXPECT_EQ(seen.events[2].value, false);
}

// The assistant is called without the reply flag, the home application's words with it.
TEST_F(FilterTest, LogoReplyFlags) {
  for (auto row : {std::make_pair("btnvmqa", 0), std::make_pair("btnQuit", 1)}) {
    command("dlgLogo", row.first);
    int flag = -1;
    for (const PendingMsg& m : MqClientManager::instance().pendingMessages())
      if (m.topic == "tivra-bussiness-0" || m.topic == kSharedTopic) flag = m.replyFlag;
    EXPECT_EQ(flag, row.second) << row.first;
  }
}

TEST(DataModelTest, PresentationListKeepsTheNewestAndTheShownOne) {
  auto ppt = [](const char* id, qint64 play) { return PptWindowInfo{id, id, 1, play}; };
  auto ids = [](const std::vector<QPptInfo>& list) {
    QString out;
    for (const QPptInfo& p : list) out += p.id;
    return out;
  };
  EXPECT_EQ(ids(DataModel::selectPpts({ppt("A", 9), ppt("B", 0), ppt("C", 0)})), "CA");
  EXPECT_EQ(ids(DataModel::selectPpts({ppt("A", 0), ppt("B", 0), ppt("C", 0)})), "CB");
  EXPECT_EQ(ids(DataModel::selectPpts({ppt("A", 0), ppt("B", 0), ppt("C", 9)})), "CB");
  EXPECT_EQ(ids(DataModel::selectPpts({ppt("A", 0)})), "A");
  EXPECT_EQ(ids(DataModel::selectPpts({})), "");
}

TEST(DataModelTest, ClassFreezeAndMarkStates) {
  DataModel& dm = DataModel::instance();
  EXPECT_EQ(dm.classState(), "over");
  EXPECT_EQ(dm.freezeState(), "unfreeze");
  ServiceStatus s;
  s.justSinkRequired = true;
  s.justSinkStatus = 1;
  s.justSinkIsPaused = true;
  ClassStatus::instance().setServiceStatus(s);
  ClassStatus::instance().setTeachState(1);
  EXPECT_EQ(dm.classState(), "error");
  EXPECT_EQ(dm.freezeState(), "freeze");
  s.justSinkStatus = 2;
  ClassStatus::instance().setServiceStatus(s);
  for (auto row : {std::make_pair(0, "over"), std::make_pair(1, "in"), std::make_pair(2, "connecting"),
                   std::make_pair(7, "over")}) {
    ClassStatus::instance().setTeachState(row.first);
    EXPECT_EQ(dm.classState(), row.second) << row.first;
  }
  s.pollboxRequired = true;
  ClassStatus::instance().setServiceStatus(s);
  EXPECT_EQ(dm.classState(), "error");

  EXPECT_EQ(dm.markState(), "off");  // mark 0
  ConfigManager::instance().toggleInteractMark();
  EXPECT_EQ(dm.markState(), "on");  // mark 1
  ConfigManager::instance().toggleInteractMark();
  EXPECT_EQ(dm.markState(), "off");  // mark 2
}

TEST(DataModelTest, ClassListIsInKeyOrder) {
  Json::Value v;
  Json::Reader().parse(R"({"arg":{"current_classid":"3","current_subjectcode":"01","classlist":[
      {"classid":"3","subjectcode":"01","classname":"c"},
      {"classid":"1","subjectcode":"01","classname":"a"},
      {"classid":"2","subjectcode":"01","classname":"b"}]}})", v);
  UserManager::instance().parseClassList(v);
  const QVariantList list = DataModel::instance().classList();
  ASSERT_EQ(list.size(), 3);
  QString names;
  for (const QVariant& c : list) names += c.value<ClassInfo>().className;
  EXPECT_EQ(names, "abc");
}
