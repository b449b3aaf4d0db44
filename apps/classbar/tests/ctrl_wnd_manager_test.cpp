// The foreground-window watcher on a simulated desktop: the id of each rule, the
// walk's choices, image windows, and the polling loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>
#include <thread>

#include "apps/classbar/src/toolbar/events/app_events.h"
#include "apps/classbar/src/toolbar/wnd/ctrl_wnd_manager.h"
#include "apps/classbar/tests/test_support.h"
#include "platform/clock.h"
#include "platform/debug_sink.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/qt/dpi_awareness.h"

namespace {

struct Posted {
  int id;
  int hwnd;
  std::string title, className;
};

// Receives the watcher's events like the hub does.
class Receiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != eventType(CTRL_WND_CHANGED)) return QObject::event(e);
    auto* c = static_cast<CtrlWndChangedEvent*>(e);
    std::lock_guard<std::mutex> lock(mutex);
    posted.push_back({c->id, c->hwnd, c->title, c->className});
    return true;
  }
  std::vector<Posted> take() {
    QCoreApplication::sendPostedEvents(this);
    std::lock_guard<std::mutex> lock(mutex);
    auto out = posted;
    posted.clear();
    return out;
  }
  std::mutex mutex;
  std::vector<Posted> posted;
};

class WatcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "classbar_watcher_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    platform::make_dpi_aware();
    new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    auto d = std::make_unique<platform::SimulatedDesktop>();
    desktop = d.get();
    manager = std::make_unique<CtrlWndManager>(std::move(d), &receiver, &clock);
    manager->buildWatchSet();
  }
  // One pass; the ids it posted.
  std::vector<int> pass() {
    manager->runPass(false);
    std::vector<int> ids;
    for (const Posted& p : receiver.take()) ids.push_back(p.id);
    return ids;
  }

  Receiver receiver;
  platform::FakeClock clock;
  platform::SimulatedDesktop* desktop = nullptr;
  std::unique_ptr<CtrlWndManager> manager;
};

TEST_F(WatcherTest, EveryRuleGivesItsIdInOrder) {
  struct Row {
    const char* title;
    const char* className;
    int id;
  };
  const Row rows[] = {
      {"SolvantaVexa-白板", "screenClass", 0},  // rule 1 comes before the slide show
      {"Omra-课堂首页", "", 33},
      {"Omra-课件", "", 34},
      {"SolvantaVexa-课本", "", 1},
      {"", "screenClass", 2},
      {"", "paneClassDC", 2},
      {"WPS演示 幻灯片放映 - a.pptx", "QWidget", 2},
      {"WPS演示 幻灯片放映", "QWidget", 32},  // without ".pp"
      {"a.pptx - WPS", "QWidget", 32},           // ".pp" only
      {"SolvantaVexa-拍照讲解", "", 3},
      {"SolvantaVexa-拍照讲解-对比讲评", "", 29},
      {"SolvantaVexa-拍照讲解-图片预览", "", 29},
      {"SolvantaVexa-文件预览", "", 4},
      {"SolvantaVexa-网络画板", "", 5},
      {"网络画板", "", 5},
      {"单词接龙（小）", "", 6},
      {"单词接龙（初）", "", 7},
      {"趣味字母", "", 9},
      {"批改测验", "", 8},
      {"???互动", "", 10},
      {"SolvantaVexa-白板-划词搜索", "", 11},
      {"", "SpotlightWnd", 12},
      {"AI工具板", "", 13},
      {"SolvantaVexa-登录", "", 15},
      {"SolvantaVexa-课堂活动", "", 14},
      {"SolvantaVexa-课本聚焦", "", 12},
      {"Solvanta授课助手-拍照讲解", "", 16},
      {"Solvanta授课助手-镜像同屏", "", 30},
      {"Solvanta授课助手-实物展台", "", 31},
      {"Solvanta化学", "", 17},
      {"初中化学实验", "", 17},
      {"高中化学实验", "", 17},
      {"Solvanta生物", "", 18},
      {"Solvanta物理", "", 19},
      {"初中物理实验", "", 19},
      {"高中物理实验", "", 19},
      {"汉语朗读", "", 20},
      {"英语朗读", "", 21},
      {"识字接龙", "", 22},
      {"单词评测", "", 23},
      {"朗读评测", "", 24},
      {"初中单词听写", "", 25},
      {"小学单词听写", "", 25},
      {"诗词卡片", "", 26},
      {"诗词", "", 27},
      {"字词听写", "", 28},
      {"桌面", "desktop", 32},
      {"SolvantaVexa-主页", "", 32},
      {"SolvantaVexa-实物展台", "", 32},
      {"Document1 - Word", "OpusApp", 32},
      {"??互动", "", 32},
  };
  for (const Row& r : rows) EXPECT_EQ(manager->ctrlWndIdFor(r.title, r.className), r.id) << r.title;
}

TEST_F(WatcherTest, WatchSetHoldsTheClassesAndTitlesButNotTheLogin) {
  for (const char* s : {"screenClass", "OpusApp", "QWidget", "SpotlightWnd", "SolvantaVexa-白板",
                        "AI工具板", "小学单词听写", "???互动"})
    EXPECT_TRUE(manager->isWatched(s)) << s;
  EXPECT_FALSE(manager->isWatched("SolvantaVexa-登录"));
  // The login window counts only when its class is watched.
  desktop->add("LoginClass", "SolvantaVexa-登录");
  EXPECT_TRUE(pass().empty());
  desktop->add("OpusApp", "SolvantaVexa-登录");
  EXPECT_EQ(pass(), std::vector<int>{15});
}

TEST_F(WatcherTest, WalkTakesTheFirstQualifyingWatchedWindowFromTheTop) {
  // Nothing watched in front at start: nothing posted, the hub keeps 32.
  desktop->add("Navigator", "web");
  EXPECT_TRUE(pass().empty());

  const auto board = desktop->add("BoardClass", "SolvantaVexa-白板");
  std::vector<int> ids = pass();
  EXPECT_EQ(ids, std::vector<int>{0});
  EXPECT_EQ(manager->ctrlWndId(), 0);

  // A visible Word window above the whiteboard wins.
  const auto word = desktop->add("OpusApp", "Document1 - Word");
  EXPECT_EQ(pass(), std::vector<int>{32});

  // Hidden or minimised, it is passed over; so is a QWidget window without ".pp".
  desktop->setVisible(word, false);
  EXPECT_EQ(pass(), std::vector<int>{0});
  const auto show = desktop->add("screenClass", "slides", true, /*minimised=*/true);
  desktop->add("QWidget", "notes");
  EXPECT_TRUE(pass().empty());

  desktop->setMinimised(show, false);
  desktop->raise(show);
  receiver.take();
  manager->runPass(false);
  const std::vector<Posted> posted = receiver.take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].id, 2);
  EXPECT_EQ(static_cast<platform::WindowId>(posted[0].hwnd), show);
  EXPECT_EQ(posted[0].className, "screenClass");
  EXPECT_EQ(posted[0].title, "slides");

  // Same class and title again: nothing. A title change of the same window posts.
  EXPECT_TRUE(pass().empty());
  desktop->setTitle(show, "slides 2");
  EXPECT_EQ(pass(), std::vector<int>{2});

  // Another window with the same class and title (a new handle alone): nothing.
  desktop->remove(show);
  desktop->add("screenClass", "slides 2");
  EXPECT_TRUE(pass().empty());

  // Everything gone: back to the desktop, handle 0.
  for (const auto& w : desktop->topLevelWindows()) desktop->remove(w.id);
  manager->runPass(false);
  const std::vector<Posted> last = receiver.take();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].id, 32);
  EXPECT_EQ(last[0].hwnd, 0);
  EXPECT_EQ(last[0].title, "桌面");
  EXPECT_EQ(last[0].className, "desktop");
  (void)board;
}

class RecordingSceneSets : public SceneSetRegistry {
 public:
  explicit RecordingSceneSets(CtrlWndManager* m) : manager(m) {}
  void addSceneSet(const std::string& title) override { log.push_back("+" + title + lock()); }
  void removeSceneSet(const std::string& title) override { log.push_back("-" + title + lock()); }
  // Whether the watcher's lock is held while the overlay is called.
  std::string lock() {
    bool busy = false;
    std::thread probe([&] { busy = manager->watchLockBusy(); });
    probe.join();
    return busy ? " locked" : " unlocked";
  }
  CtrlWndManager* manager;
  std::vector<std::string> log;
};

TEST_F(WatcherTest, ImageWindowsAreWatchedUntilClearedWithTheOverlayCalledUnderTheLock) {
  RecordingSceneSets sets(manager.get());
  manager->setSceneSets(&sets);
  manager->addImageWindow("photo-1.png");
  manager->addImageWindow("照片二");  // UTF-8 titles match as well
  EXPECT_EQ(manager->ctrlWndIdFor("photo-1.png", "Viewer"), 29);
  const auto w = desktop->add("Viewer", "照片二");
  EXPECT_EQ(pass(), std::vector<int>{29});

  manager->clearImageWindows();
  EXPECT_FALSE(manager->isWatched("照片二"));
  EXPECT_EQ(manager->ctrlWndIdFor("photo-1.png", "Viewer"), 32);
  EXPECT_EQ(pass(), std::vector<int>{32});  // no longer watched: the desktop
  std::sort(sets.log.begin(), sets.log.end());
  EXPECT_EQ(sets.log, (std::vector<std::string>{"+photo-1.png locked", "+照片二 locked",
                                                "-photo-1.png locked", "-照片二 locked"}));
  (void)w;

  // A stream of new titles gets pages for the first 64 only, until the next clear.
  sets.log.clear();
  for (size_t i = 0; i < CtrlWndManager::kMaxImageWindows + 10; ++i)
    manager->addImageWindow("image-" + std::to_string(i));
  manager->addImageWindow("image-3");  // a known title stays
  EXPECT_EQ(sets.log.size(), CtrlWndManager::kMaxImageWindows + 1);
  EXPECT_FALSE(manager->isWatched("image-70"));
  manager->clearImageWindows();
  manager->addImageWindow("image-70");
  EXPECT_TRUE(manager->isWatched("image-70"));
}

TEST_F(WatcherTest, LoopPostsWithinAPassStopsOnRequestAndIsVerboseEveryTenSeconds) {
  std::mutex mutex;
  std::string debug;
  platform::set_debug_sink([&](const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    debug += text;
  });
  tbtest::LogLines::install();
  tbtest::LogLines::clear();
  desktop->add("BoardClass", "SolvantaVexa-白板");
  ASSERT_TRUE(manager->start());
  std::vector<Posted> got;
  ASSERT_TRUE(tbtest::waitUntil([&] {
    for (const Posted& p : receiver.take()) got.push_back(p);
    return !got.empty();
  }, 2000));
  EXPECT_EQ(got[0].id, 0);
  EXPECT_EQ(tbtest::LogLines::count("DrawSinkHandler------启动窗体检测线程函数!"), 1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(debug.find("检测正常的管控窗体"), std::string::npos);
  }
  clock.advance(10001);
  EXPECT_TRUE(tbtest::waitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return debug.find("DrawSinkHandler------检测正常的管控窗体：className：BoardClass; titleName："
                      "SolvantaVexa-白板\n") != std::string::npos;
  }, 2000));
  // The info line follows the debug line within the same pass.
  EXPECT_TRUE(tbtest::waitUntil([] { return tbtest::LogLines::count("检测正常的管控窗体") == 1; }, 2000));

  const auto t0 = std::chrono::steady_clock::now();
  manager->requestStop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // promptly, without a full pass
  platform::set_debug_sink(nullptr);
}

}  // namespace
