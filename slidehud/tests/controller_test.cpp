// The controller with its windows offscreen, the link's threads played by test
// threads or by a fake add-in over real ZeroMQ.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/desktop/desktop_windows.h"
#include "platform/qt/display_info.h"
#include "slidehud/json11.h"
#include "slidehud/main_progress.h"
#include "slidehud/overlay_layout.h"
#include "slidehud/overlay_windows.h"
#include "slidehud/tests/fake_addin.h"
#include "slidehud/tests/qt_test_support.h"

namespace slidehud {
namespace {

using slidehud_test::FakeAddin;
using slidehud_test::spin;
using slidehud_test::waitFor;

QRect rectOf(const WindowRect& r) { return QRect(r.x, r.y, r.width, r.height); }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Controller : public slidehud_test::QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    ASSERT_TRUE(temp_.isValid());
    setenv("TMPDIR", temp_.path().toUtf8().constData(), 1);
    platform::DisplayInfo::install(&screen_);
    MainProgress::setDesktopWindows(desktop_);
  }
  void TearDown() override {
    if (c_) c_->uninit();
    c_.reset();
    platform::DisplayInfo::install(nullptr);
    MainProgress::setDesktopWindows(nullptr);
    QtTest::TearDown();
  }

  std::filesystem::path hudDir() const {
    return std::filesystem::path(temp_.path().toStdString()) / "PPTAddin" / "slidehud";
  }
  std::vector<std::filesystem::path> logFiles() const {
    std::vector<std::filesystem::path> out;
    if (std::filesystem::exists(hudDir()))
      for (const auto& e : std::filesystem::directory_iterator(hudDir()))
        if (e.path().extension() == ".log") out.push_back(e.path());
    return out;
  }
  std::string logText() const {
    std::string text;
    for (const auto& f : logFiles()) text += readFile(f);
    return text;
  }
  void writeSideSetting(const std::string& content) {
    std::filesystem::create_directories(hudDir());
    std::ofstream(hudDir() / "qtConfig.txt") << content;
  }

  // A controller with its four windows (unless `windows` is false), optionally
  // initialised first.
  MainProgress& make(int initId = 0, bool windows = true) {
    c_ = std::make_shared<MainProgress>();
    if (initId) c_->init(initId);
    if (windows) createWindows();
    return *c_;
  }
  void createWindows() {
    std::vector<WId> handles;
    c_->createWindows(handles, 0);
    EXPECT_EQ(handles.size(), 4u);
  }
  // Runs `f` on another thread, as the link does, then lets the GUI thread work.
  void fromLink(const std::function<void()>& f) {
    std::thread t(f);
    t.join();
    spin(30);
  }
  void presentShow(bool loginFinish, int index = 1, int size = 10) {
    fromLink([&] { c_->onSlideShowBegin(index, size, RECT{}, 1.0, 1.0, loginFinish); });
  }
  void hostShow() {
    c_->showAllWindows();
    spin(30);
  }
  std::vector<OverlayWindow*> buttons() const {
    return {c_->gobackWindow(), c_->exchWindow(), c_->pageCtlWindow()};
  }
  bool buttonsShown() const {
    for (OverlayWindow* w : buttons())
      if (!w->isVisible()) return false;
    return true;
  }
  bool buttonsHidden() const {
    for (OverlayWindow* w : buttons())
      if (w->isVisible()) return false;
    return true;
  }
  void expectPlaced(int height, bool left) {
    const OverlayLayout l = computeLayout(0, 1920, 1080, height, left);
    EXPECT_EQ(c_->gobackWindow()->view().geometry(), rectOf(l.goback));
    EXPECT_EQ(c_->exchWindow()->view().geometry(), rectOf(l.exch));
    EXPECT_EQ(c_->pageCtlWindow()->view().geometry(), rectOf(l.pageCtl));
    EXPECT_EQ(c_->previewWindow()->view().geometry(), rectOf(l.preview));
    EXPECT_DOUBLE_EQ(c_->gobackWindow()->page()->property("bSize").toDouble(), l.scale);
  }

  QTemporaryDir temp_;
  platform::FakeDisplayInfo screen_{QRect(0, 0, 1920, 1080)};
  std::shared_ptr<platform::SimulatedDesktop> desktop_ = std::make_shared<platform::SimulatedDesktop>();
  std::shared_ptr<MainProgress> c_;
};

enum Step { CreateWindows, HostShow, PresentShow, PresentShowNoLogin, PresentEnd };

TEST_F(Controller, WindowsShowOnlyWhenHostAndAddinHaveBothSpoken) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool shown;
  } cases[] = {
      {"show, then presentShow", {HostShow, PresentShow}, true},
      {"presentShow, then show", {PresentShow, HostShow}, true},
      {"presentShow alone", {PresentShow}, false},
      {"show alone", {HostShow}, false},
      {"login not finished", {PresentShowNoLogin, HostShow}, false},
      {"two presentShows", {PresentShow, PresentShow}, true},
      {"presentEnd disarms", {PresentShow, PresentEnd, HostShow}, false},
      {"the next presentShow after presentEnd", {PresentEnd, HostShow, PresentShow}, true},
      // a word before the windows exist stores the pages but leaves the rendezvous
      {"presentShow before the windows", {PresentShow, CreateWindows, HostShow}, false},
      {"the next presentShow after the windows", {PresentShow, CreateWindows, HostShow, PresentShow}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(0, std::find(c.steps.begin(), c.steps.end(), CreateWindows) == c.steps.end());
    for (Step s : c.steps) {
      switch (s) {
        case CreateWindows: createWindows(); break;
        case HostShow: hostShow(); break;
        case PresentShow: presentShow(true); break;
        case PresentShowNoLogin: presentShow(false); break;
        case PresentEnd: fromLink([&] { c_->onSlideShowEnd(); }); break;
      }
    }
    EXPECT_EQ(buttonsShown(), c.shown);
    EXPECT_EQ(buttonsHidden(), !c.shown);
    EXPECT_FALSE(c_->previewWindow()->isVisible());  // the centre button opens the strip
    if (c.shown) expectPlaced(78, true);
    c_.reset();
  }
}

TEST_F(Controller, PresentShowSetsThePagesAndArmsTheFade) {
  make();
  hostShow();
  presentShow(true, 3, 12);
  QQuickItem* pageCtl = c_->pageCtlWindow()->page();
  QQuickItem* strip = c_->previewWindow()->page();
  EXPECT_EQ(pageCtl->property("currentIndex").toInt(), 3);
  EXPECT_EQ(pageCtl->property("allPage").toInt(), 12);
  EXPECT_FALSE(pageCtl->property("pageOpen").toBool());
  EXPECT_EQ(strip->property("pageSize").toInt(), 12);
  EXPECT_EQ(strip->property("pageIndex").toInt(), 3);

  fromLink([&] { c_->onSideShowNext(5); });
  EXPECT_EQ(pageCtl->property("currentIndex").toInt(), 5);
  EXPECT_EQ(strip->property("pageIndex").toInt(), 5);

  // three seconds at rest: all four fade to 40 % within one more second
  std::vector<OverlayWindow*> all = buttons();
  all.push_back(c_->previewWindow());
  auto allAt = [&](double opacity) {
    for (OverlayWindow* w : all)
      if (std::abs(w->page()->opacity() - opacity) > 0.01) return false;
    return true;
  };
  EXPECT_TRUE(allAt(1.0));
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(waitFor([&] { return allAt(0.4); }, 4500));
  EXPECT_GE(clock.elapsed(), 3000);
  // the pointer over one window wakes all four
  QTest::mouseMove(&c_->exchWindow()->view(), QPoint(30, 30));
  QTest::mouseMove(&c_->exchWindow()->view(), QPoint(35, 32));
  EXPECT_TRUE(waitFor([&] { return allAt(1.0); }, 500));
}

TEST_F(Controller, AToolbarHeightChangeMovesHiddenWindowsWithoutShowingThem) {
  make();
  hostShow();
  presentShow(true);
  ASSERT_TRUE(buttonsShown());
  c_->hideAllWindows();
  spin(30);
  ASSERT_TRUE(buttonsHidden());

  fromLink([&] { c_->onToolbarHeightChange(117, 120); });
  EXPECT_TRUE(buttonsHidden());
  expectPlaced(117, true);

  hostShow();
  EXPECT_TRUE(buttonsShown());
  expectPlaced(117, true);

  // while shown, a change re-places them and they stay shown
  fromLink([&] { c_->onToolbarHeightChange(156, 160); });
  EXPECT_TRUE(buttonsShown());
  expectPlaced(156, true);

  // the strip was placed, not hidden away: the centre button still opens it
  c_->togglePreview();
  spin(30);
  EXPECT_TRUE(c_->previewWindow()->isVisible());
}

TEST_F(Controller, TheSideSettingIsReadAtInit) {
  const struct {
    const char* content;  // nullptr: no file
    bool left;
  } cases[] = {
      {nullptr, true},          {"{}", false},       {"{\"bLeft\": 0}", false},
      {"{\"bLeft\": false}", false}, {"{\"bLeft\": true}", true}, {"not json", true},
  };
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no file");
    std::filesystem::remove(hudDir() / "qtConfig.txt");
    if (c.content) writeSideSetting(c.content);
    auto controller = std::make_shared<MainProgress>();
    controller->init(++id);
    EXPECT_EQ(controller->isLeft(), c.left);
    controller->uninit();
  }
}

TEST_F(Controller, SwitchingSidesSavesTheSettingKeepingOtherKeysAndMovesTheWindows) {
  writeSideSetting("{\"bLeft\": true, \"keep\": \"me\", \"n\": 3}");
  make(7);
  hostShow();
  presentShow(true);
  expectPlaced(78, true);

  c_->exchWindow()->onClickExch();  // the switch-side button
  spin(30);
  EXPECT_FALSE(c_->isLeft());
  expectPlaced(78, false);
  EXPECT_FALSE(c_->gobackWindow()->page()->property("bLeft").toBool());
  std::string err;
  const json11::Json saved = json11::Json::parse(readFile(hudDir() / "qtConfig.txt"), err);
  ASSERT_TRUE(err.empty()) << err;
  EXPECT_EQ(saved, json11::Json(json11::Json::object{{"bLeft", false}, {"keep", "me"}, {"n", 3}}));

  // the next controller starts on the saved side
  c_->uninit();
  c_ = std::make_shared<MainProgress>();
  c_->init(8);
  EXPECT_FALSE(c_->isLeft());
}

TEST_F(Controller, AnUnwritableSideSettingIsLoggedAndTheWindowsMoveAllTheSame) {
  std::filesystem::create_directories(hudDir() / "qtConfig.txt");  // a folder: cannot be written
  make(7);
  hostShow();
  presentShow(true);
  c_->toggleLeft();
  spin(30);
  EXPECT_FALSE(c_->isLeft());
  expectPlaced(78, false);
  EXPECT_NE(logText().find("[ppt-slidehud-error],side setting not saved"), std::string::npos) << logText();
}

TEST_F(Controller, EveryActionSendsItsWord) {
  FakeAddin addin(temp_.path().toStdString(), 7);
  make(7);
  ASSERT_TRUE(c_->hasLink());
  hostShow();
  presentShow(true);
  const struct {
    const char* name;
    std::function<void()> act;
    json11::Json expected;
  } cases[] = {
      {"end show", [&] { c_->gobackWindow()->onClickGoback(); }, json11::Json::object{{"cmdLine", "goBack"}}},
      {"next", [&] { c_->pageCtlWindow()->onClickNext(); }, json11::Json::object{{"cmdLine", "clickNext"}}},
      {"previous", [&] { c_->pageCtlWindow()->onClickPreview(); },
       json11::Json::object{{"cmdLine", "clickForward"}}},
      {"thumbnail", [&] { c_->previewWindow()->onClickPage(3); },
       json11::Json::object{{"cmdLine", "goToPage"}, {"data", json11::Json::object{{"pageIndex", "3"}}}}},
      {"centre opens the strip", [&] { c_->pageCtlWindow()->onClickCenter(); },
       json11::Json::object{{"cmdLine", "preivewShow"}}},
      {"centre closes it", [&] { c_->pageCtlWindow()->onClickCenter(); },
       json11::Json::object{{"cmdLine", "preivewHide"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    const std::optional<std::string> text = addin.receive();
    ASSERT_TRUE(text.has_value());
    std::string err;
    EXPECT_EQ(json11::Json::parse(*text, err), c.expected) << *text;
  }
  EXPECT_FALSE(addin.receive(300).has_value());
  c_->uninit();  // while the add-in is still there
}

TEST_F(Controller, WordsFromTheAddinReachTheWindows) {
  FakeAddin addin(temp_.path().toStdString(), 7);
  make(7);
  hostShow();
  addin.send(R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0",)"
             R"("slideShowTop":"0","slideShowRight":"1920","slideShowBottom":"1080","dpix":"96",)"
             R"("dpiy":"96","pageSize":"8","currentIndex":"2"}})");
  ASSERT_TRUE(waitFor([&] { return buttonsShown(); }, 2000));
  expectPlaced(78, true);
  EXPECT_EQ(c_->pageCtlWindow()->page()->property("allPage").toInt(), 8);
  addin.send(R"({"cmdLine":"toolbarHeightChange","data":{"height":117,"fullHeight":130}})");
  EXPECT_TRUE(waitFor([&] { return c_->gobackWindow()->view().width() == 141; }, 2000));
  addin.send(R"({"cmdLine":"powerpntClose"})");
  spin(500);
  addin.send(R"({"cmdLine":"activeGoPage","data":{"pageIndex":6}})");
  spin(500);
  EXPECT_EQ(c_->pageCtlWindow()->page()->property("currentIndex").toInt(), 2);  // no longer listening
  QElapsedTimer clock;
  clock.start();
  c_->uninit();
  EXPECT_LT(clock.elapsed(), 1000);
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Through the link: "presentShow" shows the windows for every page count and current
// page in 0..10000, the current page as it came, also beyond the count (the show's
// end screen comes after its last page); "activeGoPage" likewise. What cannot be read
// or lies beyond 10000 pages is refused and leaves the windows hidden.
TEST_F(Controller, EveryPageCountAndCurrentPageUpTo10000ShowsTheWindows) {
  FakeAddin addin(temp_.path().toStdString(), 7);
  make(7);
  // Sends `word` and waits until the log holds one more `line`.
  auto sendAndLog = [&](const std::string& word, const std::string& line) {
    const size_t before = occurrences(logText(), line);
    addin.send(word);
    return waitFor([&] { return occurrences(logText(), line) > before; }, 3000);
  };
  // A member "name": value, or nothing for a missing one.
  auto member = [](const char* name, const char* value) {
    return value ? std::string(",\"") + name + "\":" + value : std::string();
  };
  auto refused = [](const std::string& word, const std::string& fault) {
    return "[ppt-slidehud-error],add-in word refused: word \"" + word + "\": " + fault + ",";
  };
  auto pageControl = [&] {
    QQuickItem* page = c_->pageCtlWindow()->page();
    return (page->property("currentIndex").toString() + "/" + page->property("allPage").toString()).toStdString();
  };

  const struct {
    const char* pageSize;  // JSON, nullptr: missing
    const char* currentIndex;
    const char* shown;  // the page control's text, nullptr: refused
    const char* fault;
  } rows[] = {
      {R"("0")", R"("5")", "5/0", nullptr},
      {R"("0")", R"("10000")", "10000/0", nullptr},
      {R"("0")", R"("10001")", nullptr, R"(data.currentIndex: "10001" is outside 0..10000)"},
      {R"("0")", R"("five")", nullptr, R"(data.currentIndex: "five" is not a string of digits)"},
      {R"("0")", nullptr, nullptr, "data.currentIndex: missing, not a string of digits"},
      {R"("1")", R"("5")", "5/1", nullptr},
      {R"("1")", R"("10000")", "10000/1", nullptr},
      {R"("1")", R"("10001")", nullptr, R"(data.currentIndex: "10001" is outside 0..10000)"},
      {R"("1")", R"("five")", nullptr, R"(data.currentIndex: "five" is not a string of digits)"},
      {R"("1")", nullptr, nullptr, "data.currentIndex: missing, not a string of digits"},
      {R"("4")", R"("5")", "5/4", nullptr},
      {R"("4")", R"("10000")", "10000/4", nullptr},
      {R"("4")", R"("10001")", nullptr, R"(data.currentIndex: "10001" is outside 0..10000)"},
      {R"("4")", R"("five")", nullptr, R"(data.currentIndex: "five" is not a string of digits)"},
      {R"("4")", nullptr, nullptr, "data.currentIndex: missing, not a string of digits"},
      {R"("4")", R"("0")", "0/4", nullptr},
      {R"("10000")", R"("3")", "3/10000", nullptr},
      {R"("10001")", R"("1")", nullptr, R"(data.pageSize: "10001" is outside 0..10000)"},
      {R"("four")", R"("1")", nullptr, R"(data.pageSize: "four" is not a string of digits)"},
      {nullptr, R"("1")", nullptr, "data.pageSize: missing, not a string of digits"},
  };
  for (const auto& row : rows) {
    const std::string word = R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0",)"
                             R"("slideShowTop":"0","slideShowRight":"1920","slideShowBottom":"1080",)"
                             R"("dpix":"96","dpiy":"96")" +
                             member("pageSize", row.pageSize) + member("currentIndex", row.currentIndex) + "}}";
    SCOPED_TRACE(word);
    // the windows hidden and the rendezvous waiting for the add-in's word
    ASSERT_TRUE(sendAndLog(R"({"cmdLine":"presentEnd"})", "onSlideShowEnd"));
    c_->hideAllWindows();
    hostShow();
    ASSERT_TRUE(buttonsHidden());

    if (row.shown) {
      addin.send(word);
      EXPECT_TRUE(waitFor([&] { return buttonsShown(); }, 3000));
      EXPECT_EQ(pageControl(), row.shown);
      // the strip opens on the pages there are
      c_->togglePreview();
      EXPECT_TRUE(waitFor([&] { return c_->previewWindow()->isVisible(); }, 2000));
      c_->togglePreview();
      EXPECT_TRUE(waitFor([&] { return !c_->previewWindow()->isVisible(); }, 2000));
    } else {
      EXPECT_TRUE(sendAndLog(word, refused("presentShow", row.fault)));
      spin(50);
      EXPECT_TRUE(buttonsHidden());
    }
  }

  // "activeGoPage" on a show of 4 pages
  ASSERT_TRUE(sendAndLog(R"({"cmdLine":"presentShow","data":{"loginFinish":true,"slideShowLeft":"0",)"
                         R"("slideShowTop":"0","slideShowRight":"1920","slideShowBottom":"1080",)"
                         R"("dpix":"96","dpiy":"96","pageSize":"4","currentIndex":"1"}})",
                         "SlideShowBegin,1,4,"));
  const struct {
    const char* pageIndex;
    const char* shown;
    const char* fault;
  } turns[] = {
      {"0", "0/4", nullptr},
      {"10000", "10000/4", nullptr},
      {"10001", nullptr, "data.pageIndex: 10001 is outside 0..10000"},
      {R"("3")", nullptr, R"(data.pageIndex: the text "3", not a number)"},
      {"2", "2/4", nullptr},
  };
  for (const auto& turn : turns) {
    const std::string word = std::string(R"({"cmdLine":"activeGoPage","data":{"pageIndex":)") + turn.pageIndex + "}}";
    SCOPED_TRACE(word);
    if (turn.shown) {
      EXPECT_TRUE(sendAndLog(word, std::string("onSideShowNext,") + turn.pageIndex + ","));
      EXPECT_TRUE(waitFor([&] { return pageControl() == turn.shown; }, 2000)) << pageControl();
    } else {
      const std::string before = pageControl();
      EXPECT_TRUE(sendAndLog(word, refused("activeGoPage", turn.fault)));
      spin(50);
      EXPECT_EQ(pageControl(), before);
    }
  }
}

TEST_F(Controller, ASecondInitWithTheSameIdChangesNothingAndAnotherIdRebuildsTheLink) {
  FakeAddin first(temp_.path().toStdString(), 7);
  FakeAddin second(temp_.path().toStdString(), 8);
  make(7);
  c_->init(7);
  EXPECT_EQ(logFiles().size(), 1u);
  c_->sendGoBack();
  EXPECT_TRUE(first.receive().has_value());

  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // log files are named by the second
  c_->init(8);
  EXPECT_EQ(logFiles().size(), 2u);
  c_->sendClickNext();
  EXPECT_TRUE(second.receive().has_value());
  EXPECT_FALSE(first.receive(300).has_value());
  c_->uninit();  // while the add-in is still there
}

TEST_F(Controller, WithoutAPortFileOrWindowsEveryCallOnlyLogs) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no port file
    const char* error;
  } cases[] = {
      {"missing", nullptr, "[ppt-slidehud-error],Open file fail"},
      {"not JSON", "{port1", "[ppt-slidehud-error],json parse error,"},
      {"numbers", "{\"port1\": 5000, \"port3\": 5001}", "[ppt-slidehud-error],invalid stoi argument,"},
      {"too large", "{\"port1\": \"99999999999\", \"port3\": \"5001\"}",
       "[ppt-slidehud-error],stoi argument out of range,"},
  };
  int id = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    if (c.content) {
      std::filesystem::create_directories(hudDir().parent_path() / "cache");
      std::ofstream(hudDir().parent_path() / "cache" / ("tcp_port" + std::to_string(id) + ".txt")) << c.content;
    }
    c_ = std::make_shared<MainProgress>();
    c_->init(id);
    EXPECT_FALSE(c_->hasLink());
    EXPECT_NE(logText().find(c.error), std::string::npos) << logText();
    // no windows yet
    c_->showAllWindows();
    c_->showAllWindows();
    c_->hideAllWindows();
    c_->deleteAllWindows();
    c_->layoutAllWindows(78, false);
    // windows, no link
    std::vector<WId> handles;
    c_->createWindows(handles, 0);
    c_->sendGoBack();
    c_->togglePreview();
    c_->onProgramExit();
    spin(20);
    c_->uninit();
    c_->uninit();
    c_.reset();
  }
  EXPECT_NE(logText().find("[ppt-slidehud-error],no link to the add-in, not sent"), std::string::npos);
}

TEST_F(Controller, ASecondCreateWindowsHandsOutTheSameWindows) {
  const platform::WindowId show = desktop_->add("SlideShow", "slide show");
  c_ = std::make_shared<MainProgress>();
  std::vector<WId> first, second{1, 2};
  c_->createWindows(first, 0x7777777);  // no window: no parent
  ASSERT_EQ(first.size(), 4u);
  c_->createWindows(second, show);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], c_->gobackWindow()->hwnd());
  EXPECT_EQ(first[1], c_->pageCtlWindow()->hwnd());
  EXPECT_EQ(first[2], c_->previewWindow()->hwnd());
  EXPECT_EQ(first[3], c_->exchWindow()->hwnd());
}

}  // namespace
}  // namespace slidehud
