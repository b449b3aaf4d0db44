// The interaction dialog and the subject pages of the real page, offscreen.
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <fstream>
#include <set>

#include "apps/classbar/src/toolbar/filter/interact_filters.h"
#include "apps/classbar/src/toolbar/qml/data_model.h"
#include "apps/classbar/src/toolbar/store/class_status.h"
#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/tests/page_support.h"

using namespace tbtest;

namespace {

// The client and assistant modes as the package description gives them.
void setModes(int clientMode, int assistantMode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("classbar/bin"));
  std::ofstream((dir.path() + "/package.json").toStdString())
      << "{\"clientMode\":" << clientMode << ",\"assistantMode\":" << assistantMode << "}";
  ConfigManager::instance().handleConfig((dir.path() + "/classbar/bin").toStdString());
  ASSERT_EQ(ConfigManager::instance().clientMode(), clientMode);
}

void setFlags(bool on) {
  InteractManager& im = InteractManager::instance();
  im.setShareShow(on);
  im.setDraftBoxShow(on);
  im.setLockScreenControlShow(on);
  im.setScreenBroadcastShow(on);
  im.setScreenMonitorShow(on);
  emit DataModel::instance().interactLayoutChanged();
  settle();
}

QQuickWindow* openInteract(QQuickWindow* root) {
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  settle();
  click(item(root, "btnInteract"));
  waitUntil([&] { return openDialog(root) && openDialog(root)->isVisible(); });
  QQuickWindow* dlg = openDialog(root);
  return dlg && dlg->objectName() == "dlgInteract" ? dlg : nullptr;
}

bool shown(QQuickWindow* dlg, const char* name) {
  QQuickItem* i = item(dlg, name);
  return i && i->isVisible();
}

std::vector<std::string> shownOf(QQuickWindow* dlg, std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const char* n : names)
    if (shown(dlg, n)) out.push_back(n);
  return out;
}

QObject* subjectMenu(QQuickWindow* root) { return root->property("subjectMenu").value<QObject*>(); }
QQuickWindow* subjectPage(QQuickWindow* root) {
  QObject* menu = subjectMenu(root);
  return menu ? qobject_cast<QQuickWindow*>(menu->property("page").value<QObject*>()) : nullptr;
}

QQuickWindow* openSubject(QQuickWindow* root, const char* phaseCode, const char* subject) {
  UserManager::instance().setPhaseAndSubject(phaseCode, "", "", subject);
  QMetaObject::invokeMethod(root, "destroyChildDlg");
  settle();
  click(item(root, "btnSubject"));
  waitUntil([&] { return subjectPage(root) && subjectPage(root)->isVisible(); }, 2000);
  return subjectPage(root);
}

// The tiles of a page: every AppTile (shown or not) by objectName.
void collectTiles(QQuickItem* parent, std::vector<QQuickItem*>& out) {
  for (QQuickItem* child : parent->childItems()) {
    if (child->objectName().startsWith("btn")) out.push_back(child);
    collectTiles(child, out);
  }
}

std::vector<std::string> visibleTiles(QQuickWindow* page) {
  std::vector<QQuickItem*> tiles;
  collectTiles(page->contentItem(), tiles);
  std::vector<std::string> out;
  for (QQuickItem* t : tiles)
    if (t->isVisible()) out.push_back(t->objectName().toStdString());
  return out;
}

class InteractPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page.emplace();
    root = page->root;
    ASSERT_TRUE(root);
    scale = WndController::instance().displayScale();
    setFlags(false);
  }
  void TearDown() override {
    QMetaObject::invokeMethod(root, "destroyChildDlg");
    settle();
    ClassStatus::instance().setTeachState(0);
    EXPECT_EQ(qmlWarnings(), std::vector<std::string>());
  }
  std::optional<FreshPage> page;
  QQuickWindow* root = nullptr;
  double scale = 1.0;
};

}  // namespace

TEST_F(InteractPageTest, AssistantModeOneShowsTheBasicLayout) {
  setModes(1, 1);
  setFlags(true);
  QQuickWindow* dlg = openInteract(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(shownOf(dlg, {"btnNameList", "btnRandom", "btnPk", "btnRandom_ex", "btnAll", "btnLock",
                          "btnDraft", "btnMarkSwitch", "btnMonitoring"}),
            (std::vector<std::string>{"btnNameList", "btnRandom", "btnPk"}));
  EXPECT_NEAR(dlg->width(), 290 * scale, 1);
  EXPECT_NEAR(dlg->height(), 135 * scale, 1);

  // A press goes to the interaction filter and closes the dialog.
  const size_t mark = queued().size();
  click(item(dlg, "btnRandom"));
  settle();
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
  std::vector<std::string> words;
  auto all = queued();
  for (size_t i = mark; i < all.size(); ++i) words.push_back(all[i].type);
  EXPECT_EQ(words, (std::vector<std::string>{"datacollect", "OpenRandom", "datacollect"}));
}

TEST_F(InteractPageTest, FullLayoutFollowsTheModuleFlagsAndGrowsUpwards) {
  setModes(1, 2);
  QQuickWindow* dlg = openInteract(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(shownOf(dlg, {"btnNameList", "btnRandom_ex", "btnQuick", "btnAll", "btnGroup", "btnDiscuss",
                          "btnVote", "btnShare", "btnDraft", "btnReport", "btnNameList_ex",
                          "btnPk_ex", "btnLock", "btnMarkSwitch", "btnMonitoring"}),
            (std::vector<std::string>{"btnRandom_ex", "btnQuick", "btnAll", "btnGroup", "btnDiscuss",
                                      "btnVote", "btnReport", "btnNameList_ex", "btnPk_ex"}));
  // 1.1 times six buttons of 64 with five gaps of 8 and two margins of 10.
  EXPECT_NEAR(dlg->width(), 1.1 * (6 * 64 + 5 * 8 + 20) * scale, 1);
  const double height = dlg->height();
  const double bottom = dlg->y() + dlg->height();

  setFlags(true);
  EXPECT_EQ(shownOf(dlg, {"btnShare", "btnDraft", "btnLock", "btnUnLock", "btnBeginBoardcasting",
                          "btnEndBoardcasting", "btnMarkSwitch", "btnMonitoring"}),
            (std::vector<std::string>{"btnShare", "btnDraft", "btnLock", "btnUnLock",
                                      "btnBeginBoardcasting", "btnEndBoardcasting", "btnMarkSwitch",
                                      "btnMonitoring"}));
  EXPECT_NEAR(dlg->width(), 1.1 * (7 * 64 + 6 * 8 + 20) * scale, 1);
  EXPECT_NEAR(dlg->height() - height, 80 * scale, 1);
  EXPECT_NEAR(dlg->y() + dlg->height(), bottom, 1);  // still ends above its button

  InteractManager::instance().setLockScreenControlShow(false);
  InteractManager::instance().setScreenBroadcastShow(false);
  InteractManager::instance().setScreenMonitorShow(false);
  emit DataModel::instance().interactLayoutChanged();
  settle();
  EXPECT_NEAR(dlg->height(), height, 1);
  EXPECT_NEAR(dlg->y() + dlg->height(), bottom, 1);
}

TEST_F(InteractPageTest, ClassStateDecidesTheLooksAndTheMarkSwitch) {
  setModes(1, 2);
  InteractManager::instance().setLockScreenState(1);
  InteractManager::instance().setScreenBroadcastState(0);
  setFlags(true);
  const auto look = [](QQuickWindow* d, const char* n) { return item(d, n)->property("look").toString(); };
  const auto caption = [](QQuickWindow* d) { return item(d, "btnMarkSwitch")->property("caption").toString(); };

  QQuickWindow* dlg = openInteract(root);
  ASSERT_TRUE(dlg);
  for (const char* n : {"btnLock", "btnUnLock", "btnBeginBoardcasting", "btnEndBoardcasting"})
    EXPECT_EQ(look(dlg, n), "none") << n;
  const bool markOn = ConfigManager::instance().interactMark() == 1;
  EXPECT_EQ(caption(dlg), markOn ? "使用中" : "使用笔记");
  // Outside a class the switch is refused and the dialog closes.
  click(item(dlg, "btnMarkSwitch"));
  settle();
  EXPECT_TRUE(waitUntil([&] { return !openDialog(root); }));
  EXPECT_EQ(ConfigManager::instance().interactMark() == 1, markOn);

  ClassStatus::instance().setTeachState(1);
  dlg = openInteract(root);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(look(dlg, "btnLock"), "on");
  EXPECT_EQ(look(dlg, "btnBeginBoardcasting"), "off");
  click(item(dlg, "btnMarkSwitch"));
  settle();
  EXPECT_EQ(openDialog(root), dlg);  // stays open
  EXPECT_EQ(caption(dlg), markOn ? "使用笔记" : "使用中");
  EXPECT_EQ(ConfigManager::instance().interactMark() == 1, !markOn);
  InteractManager::instance().setLockScreenState(-1);
  InteractManager::instance().setScreenBroadcastState(-1);
}

TEST_F(InteractPageTest, ChinesePageByPhase) {
  QQuickWindow* page = openSubject(root, "03", "语文");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->objectName(), "dlgSubject");
  EXPECT_EQ(visibleTiles(page), (std::vector<std::string>{"btnLiteracyRelay", "btnChineseDictation",
                                                          "btnChineseReading", "btnPoetryCards"}));
  EXPECT_NEAR(page->width(), 450 * scale, 1);
  EXPECT_NEAR(page->height(), 135 * scale, 1);

  page = openSubject(root, "04", "语文");
  ASSERT_TRUE(page);
  EXPECT_EQ(visibleTiles(page), std::vector<std::string>{"btnChineseReading"});
  EXPECT_NEAR(page->width(), 130 * scale, 1);

  // A press sends the app's command and the page goes.
  const size_t mark = queued().size();
  QPointer<QQuickWindow> pressed(page);
  click(item(page, "btnChineseReading"));
  settle();
  EXPECT_TRUE(waitUntil([&] { return pressed.isNull(); }));
  auto all = queued();
  ASSERT_GT(all.size(), mark);
  EXPECT_EQ(all[mark].data,
            "{\"directives\":\"homeCallUserApp\",\"from\":\"Toolbar\",\"arg\":{\"appname\":\"chineseReading\"}}");
}

TEST_F(InteractPageTest, OnePageAtATimeAndNoneForAnUnknownSubject) {
  QQuickWindow* first = openSubject(root, "04", "数学");
  ASSERT_TRUE(first);
  QPointer<QQuickWindow> firstPtr(first);
  QObject* menu = subjectMenu(root);
  QVariant second;
  QMetaObject::invokeMethod(menu, "open", Q_RETURN_ARG(QVariant, second), Q_ARG(QVariant, "physics"));
  settle();
  // Destroyed later, as the page destroys objects, outside any event loop here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(firstPtr.isNull());
  QQuickWindow* page = subjectPage(root);
  ASSERT_TRUE(page);
  EXPECT_TRUE(waitUntil([&] { return page->isVisible(); }));
  // Junior school: the junior app shows, four wide.
  EXPECT_EQ(visibleTiles(page), (std::vector<std::string>{"btn3dResources", "btnPhysicsLab",
                                                          "btnJuniorPhysics", "btnSeniorPhysics"}));
  EXPECT_NEAR(page->width(), 450 * scale, 1);

  for (const char* subject : {"", "历史"}) {
    UserManager::instance().setPhaseAndSubject("04", "", "", subject);
    click(item(root, "btnSubject"));
    QTest::qWait(80);  // past the page's show delay
    ASSERT_TRUE(subjectMenu(root));
    EXPECT_FALSE(subjectPage(root)) << subject;
  }
}

TEST_F(InteractPageTest, EverySubjectButtonHasAnAppAndEveryAppAButton) {
  ASSERT_TRUE(openSubject(root, "05", "数学"));
  QObject* menu = subjectMenu(root);
  std::set<std::string> buttons;
  for (const char* key : {"chinese", "math", "english", "physics", "chemistry", "biology",
                          "handwriting", "information", "law", "pe", "science"}) {
    QVariant page;
    QMetaObject::invokeMethod(menu, "open", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, key));
    auto* window = qobject_cast<QQuickWindow*>(page.value<QObject*>());
    ASSERT_TRUE(window) << key;
    std::vector<QQuickItem*> tiles;
    collectTiles(window->contentItem(), tiles);
    EXPECT_FALSE(tiles.empty()) << key;
    for (QQuickItem* t : tiles) buttons.insert(t->objectName().toStdString());
  }
  std::set<std::string> commands;
  for (const SubjectApp& app : subjectApps()) commands.insert(app.command);
  EXPECT_EQ(buttons, commands);
  EXPECT_EQ(commands.size(), subjectApps().size());
}
