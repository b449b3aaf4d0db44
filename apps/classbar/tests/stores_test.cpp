// The toolbar's stores: configuration and per-user settings, the login user with
// classes and avatar, the interaction states.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "apps/classbar/src/toolbar/store/config_manager.h"
#include "apps/classbar/src/toolbar/store/interact_manager.h"
#include "apps/classbar/src/toolbar/store/user_manager.h"
#include "apps/classbar/src/toolbar/wnd/wnd_controller.h"
#include "apps/classbar/tests/test_support.h"
#include "common/http/tests/loopback_http_server.h"
#include "platform/qt/dpi_awareness.h"
#include "platform/registry.h"

namespace {

using tbtest::EventRecorder;
using tbtest::LogLines;
using tbtest::waitUntil;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  std::ofstream(path) << text;
}

Json::Value parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// A private registry and working folder; the data root points into it.
class StoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    root = home.path().toStdString();
    setenv("FOLIO_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", true);
    ASSERT_TRUE(key);
    key->set_string("ProgramData", "\"" + root + "/data\"");
    ConfigManager::instance().readDataRoot();
    QDir::setCurrent(home.path());
    LogLines::install();
  }

  std::string dataRoot() const { return root + "/data/melnis"; }

  tbtest::FreshStores fresh;  // first: the stores start as in a fresh process
  int argc = 1;
  char arg0[8] = "stores";
  char* argv[2] = {arg0, nullptr};
  bool dpiAware = platform::make_dpi_aware();  // before the application, as the toolbar
  std::optional<QCoreApplication> app{std::in_place, argc, argv};
  QTemporaryDir home;
  std::string root;
  EventRecorder wnd{&WndController::instance()};
};

TEST_F(StoresTest, DataRootComesFromTheRegistryWithoutQuotes) {
  EXPECT_EQ(ConfigManager::instance().dataRoot(), dataRoot());
}

// Without the registry value (or with one that is only quotes) the data root is the
// user's data folder, never a folder at the root of the file system.
TEST_F(StoresTest, WithoutTheRegistryValueTheDataRootIsTheUsersDataFolder) {
  const std::string data = root + "/xdg-data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", true);
  ASSERT_TRUE(key);
  for (const char* value : {"", "\"\""}) {
    key->set_string("ProgramData", value);
    ConfigManager::instance().readDataRoot();
    EXPECT_EQ(ConfigManager::instance().dataRoot(), data + "/melnis") << value;
  }
  key->delete_value("ProgramData");
  ConfigManager::instance().readDataRoot();
  EXPECT_EQ(ConfigManager::instance().dataRoot(), data + "/melnis");
  ConfigManager::instance().loadUserSettings("u1");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(data + "/melnis/LoginUser/u1.data")));
  // The assistant-mode file is read from the same root.
  writeFile(root + "/suite/package.json", "{\"assistantMode\":1}");
  writeFile(data + "/melnis/AssistantMode/assistantMode.json", "{\"assistantMode\":2}");
  QDir().mkpath(QString::fromStdString(root + "/suite/classbar/bin"));
  ConfigManager::instance().handleConfig(root + "/suite/classbar/bin");
  EXPECT_EQ(ConfigManager::instance().assistantMode(), 2);
}

// A restart forgets what the process held: the mark and the handed-over first run
// come back from the file.
TEST_F(StoresTest, TheSettingsOutliveARestart) {
  ConfigManager& config = ConfigManager::instance();
  config.loadUserSettings("u1");
  EXPECT_TRUE(config.takeSpotlightFirstRun());
  config.toggleInteractMark();
  config.toggleInteractMark();
  config.readDataRoot();  // as a new process does
  config.loadUserSettings("u1");
  EXPECT_FALSE(config.isFirstRun());
  EXPECT_EQ(config.interactMark(), 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.count(SHOW_GUIDE_DLG), 1);  // the first login only
}

// A data root that cannot be made: one error line naming the folder, and the teacher's
// values are still held for the session: the guide once, the first run handed over
// once, the mark kept across logins.
TEST_F(StoresTest, AnUnwritableDataRootKeepsTheSettingsForTheSession) {
  writeFile(root + "/file", "not a folder");
  auto key = platform::RegistryKey::open(platform::RootKey::CurrentUser, "SOFTWARE\\Melnis", true);
  ASSERT_TRUE(key);
  key->set_string("ProgramData", root + "/file/below");  // no folder can be made there, not even by root
  ConfigManager& config = ConfigManager::instance();
  config.readDataRoot();
  const std::string folder = root + "/file/below/melnis/LoginUser";
  LogLines::clear();
  config.loadUserSettings("u1");
  EXPECT_EQ(LogLines::count("ConfigManager::loadUserSettings()----cannot make the folder " + folder), 1);
  EXPECT_TRUE(config.isFirstRun());
  ASSERT_TRUE(waitUntil([&] { return wnd.count(SHOW_GUIDE_DLG) == 1; }));

  EXPECT_TRUE(config.takeSpotlightFirstRun());
  EXPECT_EQ(LogLines::count("ConfigManager::takeSpotlightFirstRun()----cannot write " + folder + "/u1.data"), 1);
  config.toggleInteractMark();
  EXPECT_EQ(LogLines::count("ConfigManager::toggleInteractMark()----cannot write " + folder + "/u1.data"), 1);
  config.loadUserSettings("u2");
  EXPECT_EQ(config.interactMark(), 0);
  config.loadUserSettings("u1");  // the same teacher again within the session
  EXPECT_FALSE(config.isFirstRun());
  EXPECT_EQ(config.interactMark(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.count(SHOW_GUIDE_DLG), 2);  // u1 and u2 once each
  EXPECT_EQ(LogLines::count("cannot make the folder"), 2);
}

TEST_F(StoresTest, ModesComeFromThePackageAndTheAssistantFile) {
  struct Case {
    const char* package;    // null: no package description
    const char* assistant;  // null: no assistant-mode file
    int clientMode, assistantMode;
    bool missingLine;
  };
  const Case cases[] = {
      {nullptr, "{\"assistantMode\":2}", 0, 0, true},
      {"{\"clientMode\":1,\"assistantMode\":3}", nullptr, 1, 3, false},
      {"{\"clientMode\":1,\"assistantMode\":3}", "{\"assistantMode\":2}", 1, 2, false},
      {"{\"clientMode\":1}", "not json", 1, 0, false},
      {"{\"clientMode\":\"1\"}", nullptr, 0, 0, false},
  };
  const std::string program = root + "/suite/classbar/bin";
  for (const Case& c : cases) {
    QDir(QString::fromStdString(root + "/suite")).removeRecursively();
    QDir(QString::fromStdString(dataRoot())).removeRecursively();
    QDir().mkpath(QString::fromStdString(program));
    if (c.package) writeFile(root + "/suite/package.json", c.package);
    if (c.assistant) writeFile(dataRoot() + "/AssistantMode/assistantMode.json", c.assistant);
    LogLines::clear();
    ConfigManager::instance().handleConfig(program);
    EXPECT_EQ(ConfigManager::instance().clientMode(), c.clientMode) << c.package;
    EXPECT_EQ(ConfigManager::instance().assistantMode(), c.assistantMode) << c.package;
    EXPECT_EQ(LogLines::count("ConfigManager::handleConfig()------package.json文件不存在！"),
              c.missingLine ? 1 : 0);
  }
}

TEST_F(StoresTest, FirstLoginWritesTheSettingsAndAsksForTheGuide) {
  ConfigManager& config = ConfigManager::instance();
  const std::string file = dataRoot() + "/LoginUser/u1.data";
  config.loadUserSettings("u1");
  EXPECT_EQ(config.settingsPath(), file);
  EXPECT_EQ(readFile(file),
            "[SpotlightConfig]\n\t\t\t\t\t\t\t\t\t\t\t\t\tisFirstRun=1\n\t\t\t\t\t\t\t\t\t\t\t\t"
            "[InteractConfig]\n\t\t\t\t\t\t\t\t\t\t\t\t\tmark=0");
  EXPECT_TRUE(config.isFirstRun());
  EXPECT_EQ(config.interactMark(), 0);
  ASSERT_TRUE(waitUntil([&] { return wnd.count(SHOW_GUIDE_DLG) == 1; }));

  // The next login reads the file: the first focus session is told once.
  config.loadUserSettings("u1");
  EXPECT_TRUE(config.isFirstRun());
  EXPECT_TRUE(config.takeSpotlightFirstRun());
  EXPECT_FALSE(config.takeSpotlightFirstRun());
  config.loadUserSettings("u1");
  EXPECT_FALSE(config.isFirstRun());

  std::vector<int> marks{config.interactMark()};
  for (int i = 0; i < 3; ++i) {
    config.toggleInteractMark();
    marks.push_back(config.interactMark());
  }
  EXPECT_EQ(marks, (std::vector<int>{0, 1, 2, 1}));
  config.loadUserSettings("u1");
  EXPECT_EQ(config.interactMark(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.count(SHOW_GUIDE_DLG), 1);
}

TEST_F(StoresTest, ANewTeacherStartsFromTheDefaultsNotFromThePreviousOne) {
  ConfigManager& config = ConfigManager::instance();
  writeFile(dataRoot() + "/LoginUser/old.data", "[SpotlightConfig]\nisFirstRun=2\n[InteractConfig]\nmark=2\n");
  config.loadUserSettings("old");
  EXPECT_FALSE(config.isFirstRun());  // only 1 counts as the first run
  EXPECT_EQ(config.interactMark(), 2);
  config.loadUserSettings("new");
  EXPECT_TRUE(config.isFirstRun());
  EXPECT_EQ(config.interactMark(), 0);
}

TEST_F(StoresTest, UserIdsNeverLeaveTheirFolder) {
  ConfigManager& config = ConfigManager::instance();
  config.loadUserSettings("../../evil");
  EXPECT_EQ(config.settingsPath(), dataRoot() + "/LoginUser/______evil.data");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(config.settingsPath())));
  config.loadUserSettings("a\\b/c..d");
  EXPECT_EQ(config.settingsPath(), dataRoot() + "/LoginUser/a_b_c__d.data");
  config.loadUserSettings("T-1024.x");
  EXPECT_EQ(config.settingsPath(), dataRoot() + "/LoginUser/T-1024.x.data");
}

TEST_F(StoresTest, PhaseAndSubject) {
  UserManager& users = UserManager::instance();
  users.setPhaseAndSubject("04", "初中", "02", "思想品德");
  EXPECT_EQ(users.phase(), 2);
  EXPECT_EQ(users.subjectKind(), 8);
  EXPECT_EQ(users.subjectKey(), "law");
  users.setPhaseAndSubject("06", "", "", "");
  EXPECT_EQ(users.phase(), 2);
  EXPECT_EQ(users.subjectKind(), -1);
  EXPECT_EQ(users.subjectKey(), "none");

  const std::pair<const char*, std::pair<int, const char*>> table[] = {
      {"语文", {0, "chinese"}}, {"信息技术", {6, "information"}}, {"品德与社会", {8, "law"}},
      {"科学", {10, "science"}}, {"美术", {-1, "none"}}};
  for (const auto& row : table)
    EXPECT_EQ(UserManager::subjectKindOf(row.first),
              std::make_pair(row.second.first, std::string(row.second.second)));
}

TEST_F(StoresTest, ClassListIsKeptInKeyOrderAndSetsTheCurrentSubject) {
  UserManager& users = UserManager::instance();
  users.parseClassList(parse(R"({"directives":"homeResponseUserClass","arg":{
      "current_classid":"11","current_subjectcode":"02","classlist":[
      {"classid":"11","classname":"1班","gradecode":"7","gradename":"七年级","subjectcode":"02",
       "subjectname":"数学","phasecode":"04","phasename":"初中"},
      {"classid":"10","classname":"2班","gradename":"八年级","subjectcode":"02","subjectname":"",
       "phasecode":"05"}]}})"));
  const auto classes = users.classes();
  std::vector<QString> keys;
  for (const auto& c : classes) keys.push_back(c.first);
  EXPECT_EQ(keys, (std::vector<QString>{"1002", "1102"}));
  EXPECT_EQ(classes.at("1102").displayName, QString::fromUtf8("七年级1班 · 数学"));
  EXPECT_EQ(classes.at("1002").displayName, QString::fromUtf8("八年级2班"));
  EXPECT_EQ(users.currentClassId(), "1102");
  EXPECT_EQ(users.phase(), 2);
  EXPECT_EQ(users.subjectKey(), "math");
  EXPECT_EQ(users.phaseName(), "初中");

  ClassInfo copy;
  copy = classes.at("1002");
  copy.key = "changed";
  ClassInfo again;
  again = copy;
  EXPECT_EQ(again.key, "1002");
}

// The avatar server answers /ok with a picture, /missing with 404 and /stalled only
// once the server ends.
class AvatarTest : public StoresTest {
 protected:
  testhttp::Server server{[this](const testhttp::Request& r) {
    testhttp::Response response;
    if (r.target == "/stalled") server.stall();
    if (r.target == "/ok") {
      response.body = std::string("PNG\0bytes", 9);
    } else {
      response.status = 404;
      response.reason = "Not Found";
    }
    return response;
  }};

  static Json::Value login(const std::string& uid, const std::string& avatar) {
    Json::Value v;
    v["directives"] = "homeUserLoginSuccess";
    v["arg"]["userInfo"]["uid"] = uid;
    v["arg"]["userInfo"]["nick_name"] = "Teacher";
    v["arg"]["userInfo"]["avatar_remote"] = avatar;
    return v;
  }
};

TEST_F(AvatarTest, TwoLoginsChangeTheStateOnceAndFetchTheAvatarTwice) {
  UserManager& users = UserManager::instance();
  users.parseUserInfo(login("77", server.url("/ok")));
  users.parseUserInfo(login("77", server.url("/ok")));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 2; }));
  EXPECT_EQ(wnd.count(LOGIN_STATE_CHANGED), 1);
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_TRUE(users.isLogin());
  EXPECT_EQ(users.loginUserInfo().avatarFileName, "avatar/77");
  EXPECT_EQ(readFile(root + "/avatar/77"), std::string("PNG\0bytes", 9));

  // Without a uid or a nick name nothing changes.
  Json::Value anonymous = login("", server.url("/ok"));
  users.parseUserInfo(anonymous);
  EXPECT_EQ(users.loginUserInfo().id, "77");
}

TEST_F(AvatarTest, AFailedOrRefusedDownloadIsLoggedAndStillReported) {
  UserManager& users = UserManager::instance();
  users.parseUserInfo(login("8", server.url("/missing")));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 1; }));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/avatar/8")));
  EXPECT_EQ(LogLines::count("AvatarDownloader-----------头像下载失败！error:"), 1);

  users.parseUserInfo(login("9", "file:///etc/passwd"));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 2; }));
  EXPECT_EQ(LogLines::count("AvatarDownloader-----------头像下载失败！error:"), 2);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/avatar/9")));
  EXPECT_EQ(server.request_count(), 1u);
}

// A teacher without a picture (the address empty, blank or not sent) is normal:
// nothing is fetched, no line is written, and the page is still told to refresh.
TEST_F(AvatarTest, ATeacherWithoutAPictureFetchesNothingAndLogsNothing) {
  UserManager& users = UserManager::instance();
  Json::Value notSent = login("5", "");
  notSent["arg"]["userInfo"].removeMember("avatar_remote");
  const Json::Value logins[] = {login("5", ""), login("5", "  "), notSent};
  int ready = 0;
  for (const Json::Value& l : logins) {
    users.parseUserInfo(l);
    ++ready;
    ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == ready; })) << l.toStyledString();
  }
  EXPECT_EQ(LogLines::count("AvatarDownloader"), 0);
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(root + "/avatar/5")));
}

// The stores are statics that outlive the application: a later application fetches
// with network access of its own, and the process still ends cleanly (a crash at its
// exit fails this test).
TEST_F(AvatarTest, ALaterApplicationFetchesAgainAndTheProcessEndsCleanly) {
  UserManager& users = UserManager::instance();
  users.parseUserInfo(login("77", server.url("/ok")));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 1; }));
  app.reset();
  platform::make_dpi_aware();
  app.emplace(argc, argv);
  users.parseUserInfo(login("77", server.url("/ok")));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 2; }));
  EXPECT_EQ(server.request_count(), 2u);
}

// The toolbar quits while the avatar still downloads: the download is aborted before
// the application goes (Qt never frees the network objects of a request still running
// then: the leak check of a sanitized build fails on them), nothing is reported for
// it, and a later application fetches again.
TEST_F(AvatarTest, QuittingDuringADownloadAbortsIt) {
  UserManager& users = UserManager::instance();
  users.parseUserInfo(login("6", server.url("/stalled")));
  ASSERT_TRUE(waitUntil([&] { return server.wait_stalled(0); }));
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  app->exec();
  app.reset();
  EXPECT_EQ(wnd.count(AVATAR_READY), 0);
  EXPECT_EQ(LogLines::count("AvatarDownloader-----------头像下载失败！error:"), 0);

  platform::make_dpi_aware();
  app.emplace(argc, argv);
  users.parseUserInfo(login("6", server.url("/ok")));
  ASSERT_TRUE(waitUntil([&] { return wnd.count(AVATAR_READY) == 1; }));
  EXPECT_EQ(readFile(root + "/avatar/6"), std::string("PNG\0bytes", 9));
}

TEST(InteractStores, ModeOneIsTheExtendedInteraction) {
  InteractManager& m = InteractManager::instance();
  m.setInteractionStatus({1, 1, 0});
  m.setInteractionStatus({2, 0, -1});
  EXPECT_TRUE(m.extInteractionShown());
  EXPECT_EQ(m.extInteractionKind(), 0);
  EXPECT_FALSE(m.interactionShown());
  m.setInteractionStatus({2, 1, -1});
  EXPECT_TRUE(m.interactionShown());
  EXPECT_EQ(m.extInteractionKind(), 0);
}

}  // namespace
